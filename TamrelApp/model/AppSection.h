#pragma once

#include <QObject>

namespace tamrel {

// The enumeration lives in a namespace of its own so QML can read it by name
// (`AppSection.files`) without the whole tamrel namespace becoming a meta-object.
namespace appsection {
Q_NAMESPACE

// The sections of the main window, in sidebar order.
enum class AppSection {
    overview,
    files,
    search,
    spaces,
    timeline,
    graph,
    downloads,
    duplicates,
    storage,
    activity,
    settings,
    models,
    privacy,
    vault,
};
Q_ENUM_NS(AppSection)

} // namespace appsection

using appsection::AppSection;

} // namespace tamrel
