#pragma once

#include "model/DownloadGroups.h"
#include "scaffold/KeyedTask.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "views/PageWindow.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace tamrel {

// A download source as a card of the strip or a row of the source picker.
struct DownloadSourceFace {
    QString id;
    QString name;
    QString symbol;
    QString countText; // "1,234 files"
    QString figure;    // "1,234"
    QString accessibleName;
    bool selected = false;

    bool operator==(const DownloadSourceFace&) const = default;
};

class DownloadSourceRows : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Downloads screen owns its sources.")
public:
    explicit DownloadSourceRows(QObject* parent = nullptr);
    void update(std::vector<DownloadSourceFace> faces) { setRows(std::move(faces)); }
    const std::vector<DownloadSourceFace>& faces() const { return rows<DownloadSourceFace>(); }
};

// One downloaded file as a tile or a row shows it.
struct DownloadFileFace {
    QString path;
    QString name;
    QString kindTitle;
    QString symbol;
    QString sizeText;
    QString extension;
    QString sourceName; // empty unless the file's source is shown
    QString sourceSymbol;
    // What a screen reader hears of the file: its name, source, size and date.
    QString accessibleName;
    double byteCount = 0;
    double modifiedAt = 0;
    bool selected = false;

    bool operator==(const DownloadFileFace&) const = default;
};

class DownloadFileRows : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Downloads screen owns its files.")
public:
    explicit DownloadFileRows(QObject* parent = nullptr);
    void update(std::vector<DownloadFileFace> faces) { setRows(std::move(faces)); }
    const std::vector<DownloadFileFace>& faces() const { return rows<DownloadFileFace>(); }
};

// The Downloads screen's state: the library's downloads grouped by where they came from (the
// model's downloads object groups them on a worker), the chosen source (shared with Home through
// the model), the search text, kind and layout, the filtered files with their page, and the source
// picker's query and page. Filtering runs on a worker keyed by its inputs: a new word stops the
// run in flight, and the files shown stay until the matching result arrives.
class DownloadsController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY groupsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY groupsChanged)
    Q_PROPERTY(QString sourcesText READ sourcesText NOTIFY groupsChanged)
    Q_PROPERTY(tamrel::DownloadSourceRows* sources READ sources CONSTANT)
    Q_PROPERTY(QString selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    Q_PROPERTY(QString note READ note NOTIFY selectionChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int kind READ kindIndex WRITE setKindIndex NOTIFY kindChanged)
    Q_PROPERTY(QString kindTitle READ kindTitle NOTIFY kindChanged)
    Q_PROPERTY(QStringList kindTitles READ kindTitles CONSTANT)
    Q_PROPERTY(Layout layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(tamrel::DownloadFileRows* files READ files CONSTANT)
    Q_PROPERTY(QString visibleCountText READ visibleCountText NOTIFY filesChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY filesChanged)
    Q_PROPERTY(bool hasCurrentFilter READ hasCurrentFilter NOTIFY filesChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY filesChanged)
    // Why the downloads could not be filtered for the current choice; empty while none failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY filesChanged)
    Q_PROPERTY(tamrel::PageWindow* page READ page CONSTANT)
    Q_PROPERTY(QString pickerQuery READ pickerQuery WRITE setPickerQuery NOTIFY pickerChanged)
    Q_PROPERTY(tamrel::DownloadSourceRows* pickerRows READ pickerRows CONSTANT)
    Q_PROPERTY(bool pickerHasMore READ pickerHasMore NOTIFY pickerChanged)
    Q_PROPERTY(QString pickerEmptyText READ pickerEmptyText NOTIFY pickerChanged)

public:
    enum State { Loading, Empty, Ready, Unavailable };
    Q_ENUM(State)
    enum Layout { Grid, List };
    Q_ENUM(Layout)

    static constexpr std::int64_t kFilePageSize = 200;
    static constexpr std::int64_t kPickerPageSize = 100;

    explicit DownloadsController(QObject* parent = nullptr);
    ~DownloadsController() override;

    // Runs the filter on `services` (tests pass a manual executor). Call before the model is set.
    void runOn(TaskServices services);

    State state() const;
    QString totalText() const;
    QString sourcesText() const;
    DownloadSourceRows* sources() { return &sources_; }
    QString selection() const;
    QString title() const;
    QString note() const;
    QString search() const { return search_; }
    void setSearch(const QString& search);
    int kindIndex() const;
    void setKindIndex(int index);
    QString kindTitle() const;
    QStringList kindTitles() const;
    Layout layout() const { return layout_; }
    void setLayout(Layout layout);
    DownloadFileRows* files() { return &files_; }
    QString visibleCountText() const;
    // How many files the page lists now (at most one page more than before each "Load more").
    int shownCount() const { return files_.count(); }
    bool hasCurrentFilter() const;
    bool hasSelection() const;
    QString errorText() const { return errorText_; }
    PageWindow* page() { return &page_; }
    QString pickerQuery() const { return pickerQuery_; }
    void setPickerQuery(const QString& query);
    DownloadSourceRows* pickerRows() { return &pickerRows_; }
    bool pickerHasMore() const;
    QString pickerEmptyText() const;

    // The grouping shown and the files the filter kept (positions in its library).
    const std::shared_ptr<const DownloadGrouping>& grouping() const { return grouping_; }
    const LibraryIndices& visibleFiles() const { return visible_; }
    // The cards' groups: positions in the grouping's groups.
    const std::vector<std::size_t>& featured() const { return featured_; }

    // Shows the downloads of source `id` ("all", "unknown" or a group's id), without search,
    // kind or selected file.
    Q_INVOKABLE void selectSource(const QString& id);
    // Makes the file at `path` the selected one, which the details panel shows.
    Q_INVOKABLE void selectFile(const QString& path);
    // Lets go of the selected file, which closes the details panel.
    Q_INVOKABLE void clearSelection();
    // The row of the selected file among the files shown, -1 when none of them is selected.
    Q_INVOKABLE int selectedRow() const;
    Q_INVOKABLE void loadMore();
    // A fresh source picker: no query, one page.
    Q_INVOKABLE void resetPicker();
    Q_INVOKABLE void pickerLoadMore();
    // The source the picker lists at `row`, or nothing outside its rows. The keys choose through
    // it: a list still shows a row the filter removed until its next frame.
    Q_INVOKABLE QString pickerSourceAt(int row) const;

protected:
    // Filters a group's files on a worker; tests put a failing one in its place.
    using Filtering =
        std::function<LibraryIndices(const LibraryList&, std::span<const std::uint32_t>,
                                     std::string_view, std::optional<FileKind>, std::stop_token)>;
    Filtering filtering_ = [](const LibraryList& library, std::span<const std::uint32_t> files,
                              std::string_view search, std::optional<FileKind> kind,
                              std::stop_token stop) {
        return downloads::filter(library, files, search, kind, std::move(stop));
    };

signals:
    void groupsChanged();
    void selectionChanged();
    void searchChanged();
    void kindChanged();
    void layoutChanged();
    void filesChanged();
    void pickerChanged();

private:
    struct FilterKey {
        std::uint64_t revision = 0;
        QString source;
        QString search;
        std::optional<FileKind> kind;
        bool operator==(const FilterKey&) const = default;
    };

    void modelSet(AppModel* model) override;
    void readGrouping();
    void readSelection();
    void inputChanged();
    void startFilter();
    void showFiles();
    void dropTrashed(const std::set<std::string>& paths);
    void showSources();
    void showPicker();
    const DownloadGroup* selectedGroup() const;
    FilterKey currentKey() const;

    std::shared_ptr<const DownloadGrouping> grouping_;
    std::uint64_t revision_ = 0;
    QString lastSelection_;
    QString search_;
    std::optional<FileKind> kind_;
    Layout layout_ = Layout::Grid;
    // The files shown, as positions in `shownGrouping_`'s library: a newer grouping replaces both
    // together once its filter is done, so a position is never read in a library it is not from.
    LibraryIndices visible_;
    std::shared_ptr<const DownloadGrouping> shownGrouping_;
    std::optional<FilterKey> presented_;
    QString errorText_;
    std::vector<std::size_t> featured_;
    PageWindow page_;
    FilePageWindow pickerPage_ = FilePageWindow::ofPageSize(kPickerPageSize);
    QString pickerQuery_;
    std::vector<std::size_t> pickerMatches_;
    DownloadSourceRows sources_;
    DownloadFileRows files_;
    DownloadSourceRows pickerRows_;
    std::unique_ptr<KeyedTask<FilterKey, LibraryIndices>> filterTask_;
};

} // namespace tamrel
