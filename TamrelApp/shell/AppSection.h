#pragma once

namespace tamrel {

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

} // namespace tamrel
