#pragma once

#include "scaffold/ModelSubscriptions.h"
#include "scaffold/TaskServices.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tamrel {

class AppModel;

// The base of a screen's controller: the application model it reads (set from QML), the signals
// of the model it follows, and the worker pool and clock its background work runs on.
//
// A controller overrides `modelSet`, follows the signals it needs there and reads what it shows;
// the subscriptions to the old model are gone by then:
//   void HomeController::modelSet(AppModel* model) {
//       follow(foldersOf(model), &AppFolders::rootsChanged, this, &HomeController::readRoots);
//       readRoots();
//   }
class ScreenController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("model/AppModel.h")
    Q_PROPERTY(tamrel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    using QObject::QObject;

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);

    // The services set with `useServices`, else those of the QML engine that created the
    // controller (the system clock and the shared pool when it has none).
    TaskServices services() const;

signals:
    void modelChanged();

protected:
    // The model changed to `model` (null when the controller lost it) and the subscriptions to
    // the old one were dropped. Called before `modelChanged` is emitted.
    virtual void modelSet(AppModel* model);

    // Calls `slot` of `receiver` (the controller) whenever `sender` (the model or an object it
    // publishes) emits `signal`, until the model changes.
    template <class Sender, class Signal, class Receiver, class Slot>
    void follow(const Sender* sender, Signal signal, const Receiver* receiver, Slot slot) {
        subscriptions_.follow(sender, signal, receiver, slot);
    }

    // The library could not be opened, or its index is damaged: a list with nothing to show then
    // says the library is unavailable, never that the user has no such files.
    bool libraryUnavailable() const;
    // Calls `changed` whenever that turns, until the model changes.
    void followLibraryAvailability(std::function<void()> changed);

    // Runs the controller's work on `services` (tests pass a manual clock and executor).
    void useServices(TaskServices services) { services_ = std::move(services); }

    // The model, for the controller's reads and writes; set through `setModel` only.
    QPointer<AppModel> model_;

private:
    ModelSubscriptions subscriptions_;
    std::optional<TaskServices> services_;
};

} // namespace tamrel
