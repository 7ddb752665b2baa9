/*
 * Turns symbol names into single characters of an icon font and registers that font with Qt. A
 * constant table sorted by name holds the pairs; glyph() bisects it, and glyphFor() opens the same
 * lookup to QML. The characters lie in Unicode's private use area, so they show the intended icon
 * only in the family that loadFont() returns: a caller needs both the glyph and the family. The
 * table is never written to, and the one piece of state made at run time is the family name, kept
 * after the first load.
 */
#include "kit/Symbols.h"

#include <QFontDatabase>
#include <algorithm>
#include <iterator>

namespace tamrel {

namespace {

// Ordered by name so that lookups can bisect; a test keeps the order and checks every glyph
// against the font.
constexpr Symbols::Entry kTable[] = {
    {"app", 0xe5c3},                                     // apps
    {"app.dashed", 0xe1bd},                              // widgets
    {"archivebox", 0xe1a1},                              // inventory_2
    {"arrow.clockwise", 0xe5d5},                         // refresh
    {"arrow.down.circle", 0xf181},                       // arrow_circle_down
    {"arrow.right", 0xe5c8},                             // arrow_forward
    {"arrow.triangle.2.circlepath", 0xe627},             // sync
    {"arrow.turn.down.right", 0xe5da},                   // subdirectory_arrow_right
    {"arrow.up.forward.square", 0xe89e},                 // open_in_new
    {"arrow.up.right", 0xf1e1},                          // north_east
    {"arrow.uturn.backward", 0xe166},                    // undo
    {"arrow.uturn.backward.circle", 0xe166},             // undo
    {"bolt.shield", 0xe32a},                             // security
    {"bookmark", 0xe867},                                // bookmark_border
    {"bubble.left", 0xe0cb},                             // chat_bubble_outline
    {"bubble.left.and.bubble.right", 0xe0bf},            // forum
    {"calendar", 0xe878},                                // event
    {"camera", 0xe412},                                  // photo_camera
    {"camera.viewfinder", 0xe3b4},                       // center_focus_strong
    {"checkmark.circle", 0xe92d},                        // check_circle_outline
    {"checkmark.circle.fill", 0xe86c},                   // check_circle
    {"checkmark.shield", 0xe8e8},                        // verified_user
    {"checkmark.square.fill", 0xe834},                   // check_box
    {"chevron.down", 0xe5cf},                            // expand_more
    {"chevron.left", 0xe5cb},                            // chevron_left
    {"chevron.left.forwardslash.chevron.right", 0xe86f}, // code
    {"chevron.right", 0xe5cc},                           // chevron_right
    {"circle", 0xe836},                                  // radio_button_unchecked
    {"clock", 0xe8b5},                                   // schedule
    {"clock.arrow.circlepath", 0xe889},                  // history
    {"clock.badge.checkmark", 0xe614},                   // event_available
    {"cpu", 0xe322},                                     // memory
    {"desktopcomputer", 0xe30a},                         // computer
    {"doc", 0xe24d},                                     // insert_drive_file
    {"doc.badge.gearshape", 0xe873},                     // description
    {"doc.badge.plus", 0xe89c},                          // note_add
    {"doc.fill", 0xe24d},                                // insert_drive_file
    {"doc.on.doc", 0xe14d},                              // content_copy
    {"doc.richtext", 0xe415},                            // picture_as_pdf
    {"doc.text", 0xe873},                                // description
    {"doc.text.magnifyingglass", 0xe880},                // find_in_page
    {"ellipsis.circle", 0xe5d3},                         // more_horiz
    {"envelope", 0xe158},                                // mail
    {"equal.circle", 0xe3b9},                            // compare
    {"exclamationmark.circle", 0xe001},                  // error_outline
    {"exclamationmark.lock.fill", 0xe641},               // no_encryption
    {"externaldrive", 0xe1db},                           // storage
    {"film", 0xe02c},                                    // movie
    {"folder", 0xe2c8},                                  // folder_open
    {"folder.badge.lock", 0xe63f},                       // enhanced_encryption
    {"folder.badge.plus", 0xe2cc},                       // create_new_folder
    {"folder.fill", 0xe2c7},                             // folder
    {"gearshape", 0xe8b8},                               // settings
    {"globe", 0xe80b},                                   // public
    {"house", 0xe88a},                                   // home
    {"icloud.slash", 0xe2c1},                            // cloud_off
    {"info.circle", 0xe88f},                             // info_outline
    {"internaldrive", 0xe1db},                           // storage
    {"lightbulb", 0xe0f0},                               // lightbulb
    {"line.3.horizontal.decrease", 0xe152},              // filter_list
    {"link", 0xe157},                                    // link
    {"list.bullet", 0xe241},                             // format_list_bulleted
    {"list.clipboard", 0xe85d},                          // assignment
    {"lock.doc", 0xe897},                                // lock
    {"lock.fill", 0xe897},                               // lock
    {"lock.open", 0xe898},                               // lock_open
    {"lock.shield", 0xe32a},                             // security
    {"lock.shield.fill", 0xe897},                        // lock
    {"macwindow", 0xe069},                               // web_asset
    {"magnifyingglass", 0xe8b6},                         // search
    {"message", 0xe0c9},                                 // message
    {"minus.circle", 0xe15d},                            // remove_circle_outline
    {"music.note", 0xe405},                              // music_note
    {"network.slash", 0xe2c1},                           // cloud_off
    {"paintpalette", 0xe40a},                            // palette
    {"pencil", 0xe3c9},                                  // edit
    {"photo", 0xe3f4},                                   // image
    {"photo.on.rectangle", 0xe3b6},                      // collections
    {"photo.on.rectangle.angled", 0xe413},               // photo_library
    {"pin", 0xf10d},                                     // push_pin
    {"play.rectangle", 0xf06a},                          // smart_display
    {"plus", 0xe145},                                    // add
    {"point.3.connected.trianglepath.dotted", 0xe9f4},   // hub
    {"power", 0xe8ac},                                   // power_settings_new
    {"quote.bubble", 0xe244},                            // format_quote
    {"rectangle.3.group", 0xe1a0},                       // workspaces
    {"rectangle.split.3x1", 0xe8ec},                     // view_column
    {"shield.lefthalf.filled", 0xe9e0},                  // shield
    {"shippingbox", 0xe179},                             // inventory
    {"sidebar.right", 0xf114},                           // view_sidebar
    {"sparkle.magnifyingglass", 0xf02f},                 // manage_search
    {"sparkles", 0xe65f},                                // auto_awesome
    {"square", 0xe835},                                  // check_box_outline_blank
    {"square.and.arrow.up", 0xe6b8},                     // ios_share
    {"square.grid.2x2", 0xe9b0},                         // grid_view
    {"square.on.square", 0xe3e0},                        // filter_none
    {"square.stack", 0xe53b},                            // layers
    {"sun.max", 0xe430},                                 // wb_sunny
    {"text.alignleft", 0xe236},                          // format_align_left
    {"text.magnifyingglass", 0xe880},                    // find_in_page
    {"text.viewfinder", 0xe8d2},                         // subject
    {"trash", 0xe872},                                   // delete
    {"tray.full", 0xe156},                               // inbox
    {"viewfinder", 0xe3c2},                              // crop_free
    {"waveform", 0xe1b8},                                // graphic_eq
    {"xmark", 0xe5cd},                                   // close
    {"xmark.circle.fill", 0xe5c9},                       // cancel
};

} // namespace

// The span points straight at the constant table, so it and the names in its entries stay valid
// for the whole run. Glyphs are not unique in it: "lock.doc", "lock.fill" and "lock.shield.fill"
// share 0xe897, so a glyph can't be traced back to one name.
std::span<const Symbols::Entry> Symbols::table() {
    return kTable;
}

// Matching is exact and case-sensitive, with no fallback to a shorter name: "folder.fill" has its
// own entry and does not lean on "folder". An empty name finds nothing, as no entry is empty.
QString Symbols::glyph(std::string_view name) {
    // Finds the first entry whose name is not less than the wanted one, which is right only while
    // the table is sorted by the same plain character comparison. A dot sorts before the letters
    // and a prefix before its longer forms, so "app" comes before "app.dashed", and that before
    // "archivebox". An entry put in the wrong place can make its own name, or others near it,
    // impossible to find, without any error.
    const auto found = std::lower_bound(
        std::begin(kTable), std::end(kTable), name,
        [](const Entry& entry, std::string_view wanted) { return entry.name < wanted; });
    // The search gives a position even for an unknown name, so the name found must be compared.
    // "folder.open" lands on "gearshape" and is turned down here; "zebra" sorts after the last
    // entry and gives the end, which must be tested first because it can't be dereferenced.
    if (found == std::end(kTable) || found->name != name)
        return {};
    // One char16_t makes one QChar, so "plus" becomes the single character U+E145. A code point
    // above 0xFFFF would need a surrogate pair and does not fit an entry.
    return QString(QChar(found->glyph));
}

// Needs the QGuiApplication to exist by the first call, as Qt's font database does. Later calls
// return the stored name, which agrees with fontFamily being a CONSTANT property.
QString Symbols::loadFont() {
    // A local static is initialised once, even if several threads arrive together, so the font is
    // registered a single time. A failure is kept as well: the empty name stays for the rest of
    // the run, and no later call tries again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/Tamrel/fonts/MaterialIcons-Regular.ttf"));
        // addApplicationFont gives -1 when it can't load the font, and the list of families for
        // that id is empty. The check below therefore covers a failed load too, and keeps first()
        // from being called on an empty list.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// The lookup compares bytes, so the name is converted to UTF-8 first. The temporary string lives
// until the call returns, which is long enough because glyph() keeps no view of it.
QString Symbols::glyphFor(const QString& name) const {
    return glyph(name.toStdString());
}

} // namespace tamrel

#include "moc_Symbols.cpp"
