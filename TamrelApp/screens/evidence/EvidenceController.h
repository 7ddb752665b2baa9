#pragma once

#include "index/LibraryList.h"
#include "index/LibraryRecord.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "screens/evidence/EvidenceRequest.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// One cited passage as the evidence screen shows it: the file (without its text) and the
// literal excerpt.
struct EvidenceRow {
    LibraryRecord file;
    std::string excerpt;

    bool operator==(const EvidenceRow&) const = default;
};

// The citations on screen, in the order the retrieval gave them; a row is the file's path and
// its excerpt, so two files with the same passage are two rows.
class EvidenceRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the evidence screen.")

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        PathRole,
        NameRole,
        ExcerptRole,
        StatusRole,
    };
    Q_ENUM(Role)

    explicit EvidenceRows(QObject* parent = nullptr);

    const std::vector<EvidenceRow>& citations() const { return rows<EvidenceRow>(); }
    void update(std::vector<EvidenceRow> citations) { setRows(std::move(citations)); }
};

// The evidence screen's state: the question as typed and as submitted, the run that counts the
// files with text and finds the passages for the submitted question (off the GUI thread, keyed
// by the question, the library revision and the submission), and the citations it applied.
class EvidenceController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY questionChanged)
    Q_PROPERTY(QString submitted READ submitted NOTIFY stateChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(QString header READ header NOTIFY stateChanged)
    Q_PROPERTY(QString sourceCountText READ sourceCountText NOTIFY stateChanged)
    // Why the last search found nothing to show: the index could not be read.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(tamrel::EvidenceRows* citations READ citations CONSTANT)
    // A file is selected in the model: the details pane shows beside the evidence.
    Q_PROPERTY(bool inspecting READ inspecting NOTIFY inspectingChanged)

public:
    enum State { Suggestion, Searching, Failed, NoEvidence, Results, Unavailable };
    Q_ENUM(State)

    explicit EvidenceController(QObject* parent = nullptr);
    ~EvidenceController() override;

    QString question() const { return question_; }
    void setQuestion(const QString& question);
    bool canSubmit() const { return !submittedQuestion(question_).isEmpty(); }
    QString submitted() const { return submitted_; }
    State state() const;
    std::int64_t indexedTextCount() const { return indexedTextCount_; }
    QString countText() const { return indexedTextCountText(indexedTextCount_); }
    QString header() const { return evidenceHeader(submitted_); }
    QString sourceCountText() const {
        return evidenceSourceCountText(static_cast<std::int64_t>(citations_.citations().size()));
    }
    QString errorText() const { return errorText_; }
    EvidenceRows* citations() { return &citations_; }
    bool inspecting() const { return inspecting_; }
    // How many runs were started, for tests.
    std::uint64_t runsStarted() const { return runsStarted_; }

    // Submits the question (Return in the field, "Find evidence"): also an empty one, which
    // returns to the suggestion and refreshes the count; also the same one again, which asks anew.
    Q_INVOKABLE void findEvidence();
    // "Inspect": the cited file becomes the model's selected file.
    Q_INVOKABLE void inspect(int row);
    // "Review your library".
    Q_INVOKABLE void reviewLibrary();

signals:
    void questionChanged();
    void stateChanged();
    void countChanged();
    void inspectingChanged();

private:
    void modelSet(AppModel* model) override;
    void startRun();
    void readSelection();
    void dropTrashed(const std::set<std::string>& paths);
    EvidenceRequestKey currentKey() const;
    static QCoro::Task<> run(QPointer<EvidenceController> self, EvidenceRequestKey key,
                             SharedLibrary files, std::shared_ptr<std::stop_source> stop);
    void apply(std::int64_t count, std::vector<EvidenceRow> citations, QString error);

    QString question_;
    QString submitted_;
    QString errorText_;
    bool isSearching_ = false;
    bool inspecting_ = false;
    std::int64_t indexedTextCount_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t runsStarted_ = 0;
    std::shared_ptr<std::stop_source> stop_;
    EvidenceRows citations_;
};

} // namespace tamrel
