// The full library read, in two passes inside one state of the index. The first walks the date
// index, which gives every row its place in library order; the second reads the records in row
// order (which walks the table's pages one after the other) and puts each straight into its
// place, so the records are neither sorted nor moved after they are read. Most of the time goes
// to SQLite decoding rows, so a large table is read as a few ranges of rows at once, each on a
// connection of its own.

#include "common/Cancelled.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"
#include "index/LibraryRowDecoder.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace tamrel {

namespace {

constexpr std::uint32_t kNoPlace = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kCancellationStride = 4096;

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK ||
        prepared == nullptr) {
        sqlite3_finalize(prepared);
        throw databaseError(db);
    }
    return {prepared, &sqlite3_finalize};
}

std::int64_t highestStamp(sqlite3* db) {
    auto query = prepare(db, "SELECT coalesce(max(stamp), 0) FROM file_changes");
    if (sqlite3_step(query.get()) != SQLITE_ROW)
        throw databaseError(db);
    return sqlite3_column_int64(query.get(), 0);
}

// The rows newest first: (modification date, row id), ties in no particular order.
std::vector<std::pair<Date, std::int64_t>> rowsByDate(sqlite3* db, const std::stop_token& stop) {
    auto query = prepare(db, "SELECT modified, rowid FROM files ORDER BY modified DESC");
    sqlite3_stmt* s = query.get();
    ProgressGuard progress(db, stop);
    std::vector<std::pair<Date, std::int64_t>> rows;
    int result;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        if (rows.size() % kCancellationStride == 0)
            throwIfCancelled(stop);
        rows.emplace_back(sqlite3_column_double(s, 0), sqlite3_column_int64(s, 1));
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        throw databaseError(db);
    if (rows.size() >= kNoPlace)
        throw IntelligenceError::database("The index holds too many files to list");
    return rows;
}

// The place in library order of each row id. Row ids are mostly dense, so places are usually
// looked up by value; otherwise by search.
class RowPlaces {
public:
    explicit RowPlaces(const std::vector<std::pair<Date, std::int64_t>>& byDate) {
        if (byDate.empty())
            return;
        auto [low, high] =
            std::minmax_element(byDate.begin(), byDate.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
        first_ = low->second;
        const auto span =
            static_cast<std::uint64_t>(high->second) - static_cast<std::uint64_t>(first_);
        if (span < 4 * static_cast<std::uint64_t>(byDate.size()) + 4096) {
            dense_.assign(span + 1, kNoPlace);
            for (std::uint32_t place = 0; place < byDate.size(); ++place)
                dense_[offset(byDate[place].second)] = place;
            return;
        }
        sparse_.reserve(byDate.size());
        for (std::uint32_t place = 0; place < byDate.size(); ++place)
            sparse_.emplace_back(byDate[place].second, place);
        std::sort(sparse_.begin(), sparse_.end());
    }

    std::uint32_t of(std::int64_t rowid) const {
        if (!sparse_.empty()) {
            auto found = std::lower_bound(sparse_.begin(), sparse_.end(),
                                          std::make_pair(rowid, std::uint32_t{0}));
            return found != sparse_.end() && found->first == rowid ? found->second : kNoPlace;
        }
        if (rowid < first_ || offset(rowid) >= dense_.size())
            return kNoPlace;
        return dense_[offset(rowid)];
    }

    // The rows with ids from `first` to `last`.
    std::size_t countBetween(std::int64_t first, std::int64_t last) const {
        if (last < first)
            return 0;
        if (!sparse_.empty())
            return static_cast<std::size_t>(
                std::upper_bound(sparse_.begin(), sparse_.end(), std::make_pair(last, kNoPlace)) -
                std::lower_bound(sparse_.begin(), sparse_.end(),
                                 std::make_pair(first, std::uint32_t{0})));
        if (dense_.empty() || last < first_)
            return 0;
        const std::uint64_t from = first <= first_ ? 0 : offset(first);
        const std::uint64_t to = std::min<std::uint64_t>(offset(last), dense_.size() - 1);
        if (from > to)
            return 0;
        return static_cast<std::size_t>(
            std::count_if(dense_.begin() + static_cast<std::ptrdiff_t>(from),
                          dense_.begin() + static_cast<std::ptrdiff_t>(to) + 1,
                          [](std::uint32_t place) { return place != kNoPlace; }));
    }

private:
    std::uint64_t offset(std::int64_t rowid) const {
        return static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(first_);
    }

    std::int64_t first_ = 0;
    std::vector<std::uint32_t> dense_;
    std::vector<std::pair<std::int64_t, std::uint32_t>> sparse_;
};

// Where one range of rows goes: the places of the records and, from `rowsFrom` on, the rows'
// (row id, date) in row order.
struct PartTarget {
    const RowPlaces& places;
    std::vector<LibraryList::Chunk>& chunks;
    std::vector<std::pair<std::int64_t, Date>>& rows;
    std::size_t rowsFrom = 0;
    std::size_t rowsCount = 0;
};

// Fills `chunks` (each empty, with room for its records) with the `count` default records the
// read replaces, in `parts` ranges side by side: making a record faults in its memory, which
// costs more than the record.
void makeRecords(std::vector<LibraryList::Chunk>& chunks, std::size_t count, std::size_t parts) {
    auto make = [&](std::size_t part) {
        const std::size_t last = chunks.size() * (part + 1) / parts;
        for (std::size_t chunk = chunks.size() * part / parts; chunk < last; ++chunk)
            chunks[chunk].resize(
                std::min(LibraryList::kChunkSize, count - chunk * LibraryList::kChunkSize));
    };
    std::vector<std::jthread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(make, part);
    make(0);
}

// Reads the rows with ids from `first` to `last` into their places.
void readPart(sqlite3* db, std::int64_t first, std::int64_t last, const std::stop_token& stop,
              PartTarget target) {
    auto query = prepare(db, std::string("SELECT ") + LibraryRowDecoder::kColumns +
                                 " FROM files AS f JOIN file_changes AS c ON c.file = f.rowid "
                                 "WHERE f.rowid BETWEEN ?1 AND ?2 ORDER BY f.rowid");
    sqlite3_stmt* s = query.get();
    sqlite3_bind_int64(s, 1, first);
    sqlite3_bind_int64(s, 2, last);
    ProgressGuard progress(db, stop);
    LibraryRowDecoder decoder;
    std::size_t count = 0;
    int result;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        if (count % kCancellationStride == 0)
            throwIfCancelled(stop);
        const std::uint32_t place = target.places.of(sqlite3_column_int64(s, 0));
        if (place == kNoPlace || count == target.rowsCount)
            throw IntelligenceError::database("The index changed while it was read");
        // The place holds a default record, which owns nothing: the decoded record is built
        // over it without reading it first. Places are scattered over the whole list, and a
        // read of one waits for memory where a write does not.
        const LibraryRecord& record = *std::construct_at(
            &target.chunks[place / LibraryList::kChunkSize][place % LibraryList::kChunkSize],
            decoder.decode(s, 0));
        target.rows[target.rowsFrom + count++] = {record.rowid, record.modifiedAt};
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        throw databaseError(db);
    if (count != target.rowsCount)
        throw IntelligenceError::database("The index changed while it was read");
}

// Puts the records of each run of one date (placed in no particular order) in path order, for
// the places [from, to), which start and end between runs.
void orderTies(const std::vector<std::pair<Date, std::int64_t>>& byDate, std::size_t from,
               std::size_t to, std::vector<LibraryList::Chunk>& chunks) {
    auto byPath = [](const LibraryRecord& a, const LibraryRecord& b) { return a.path < b.path; };
    auto at = [&](std::size_t place) -> LibraryRecord& {
        return chunks[place / LibraryList::kChunkSize][place % LibraryList::kChunkSize];
    };
    std::vector<LibraryRecord> run;
    for (std::size_t start = from; start < to;) {
        std::size_t end = start + 1;
        while (end < to && byDate[end].first == byDate[start].first)
            ++end;
        if (end - start > 1) {
            const std::size_t chunk = start / LibraryList::kChunkSize;
            if (chunk == (end - 1) / LibraryList::kChunkSize) {
                // Most runs are a few records inside one chunk: sorted where they are, when
                // they are out of order.
                const auto first = chunks[chunk].begin() +
                                   static_cast<std::ptrdiff_t>(start % LibraryList::kChunkSize);
                const auto last = first + static_cast<std::ptrdiff_t>(end - start);
                if (!std::is_sorted(first, last, byPath))
                    std::sort(first, last, byPath);
            } else {
                run.clear();
                for (std::size_t place = start; place < end; ++place)
                    run.push_back(std::move(at(place)));
                std::sort(run.begin(), run.end(), byPath);
                for (std::size_t place = start; place < end; ++place)
                    at(place) = std::move(run[place - start]);
            }
        }
        start = end;
    }
}

// The same for every place, in `parts` ranges side by side, each ending where a run ends.
void orderTies(const std::vector<std::pair<Date, std::int64_t>>& byDate, std::size_t parts,
               std::vector<LibraryList::Chunk>& chunks) {
    std::vector<std::size_t> bounds{0};
    for (std::size_t part = 1; part < parts; ++part) {
        std::size_t bound = std::max(bounds.back(), byDate.size() * part / parts);
        while (bound > 0 && bound < byDate.size() && byDate[bound].first == byDate[bound - 1].first)
            ++bound;
        bounds.push_back(bound);
    }
    bounds.push_back(byDate.size());
    std::vector<std::jthread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(
            [&, part] { orderTies(byDate, bounds[part], bounds[part + 1], chunks); });
    orderTies(byDate, bounds[0], bounds[1], chunks);
}

} // namespace

// Ends the read transactions of a split read's other connections on every path.
class IndexStore::SplitReaders {
public:
    SplitReaders() = default;
    SplitReaders(const SplitReaders&) = delete;
    SplitReaders& operator=(const SplitReaders&) = delete;
    ~SplitReaders() { end(); }

    void add(sqlite3* db) { open_.push_back(db); }
    void end() {
        // The extra readers stay open for the next full read; their page caches need not.
        for (sqlite3* db : open_) {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_db_release_memory(db);
        }
        open_.clear();
    }

private:
    std::vector<sqlite3*> open_;
};

void IndexStore::setLibraryReadSplit(int parts, std::int64_t fromRows) {
    const auto lock = lockOpen();
    libraryReadParts_ = std::max(1, parts);
    librarySplitRows_ = std::max<std::int64_t>(1, fromRows);
}

std::vector<sqlite3*> IndexStore::splitReaders(std::int64_t stamp, SplitReaders& transactions) {
    const std::size_t wanted = static_cast<std::size_t>(libraryReadParts_) - 1;
    while (libraryReaders_.size() < wanted) {
        sqlite3* reader = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &reader,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(reader);
            break;
        }
        sqlite3_busy_timeout(reader, 5000);
        // Like every connection of the store, it never maps the file: a file cut short under
        // a map raises SIGBUS instead of reporting a damaged index.
        sqlite3_exec(reader, "PRAGMA mmap_size=0;", nullptr, nullptr, nullptr);
        libraryReaders_.push_back(reader);
    }
    std::vector<sqlite3*> readers;
    for (std::size_t index = 0; index < wanted && index < libraryReaders_.size(); ++index) {
        sqlite3* reader = libraryReaders_[index];
        if (sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            break;
        transactions.add(reader);
        // Every write to `files` raises the highest stamp, so an equal stamp is an equal state.
        try {
            if (highestStamp(reader) != stamp)
                break;
        } catch (const IntelligenceError&) {
            break;
        }
        readers.push_back(reader);
    }
    if (readers.size() < wanted) {
        transactions.end();
        readers.clear();
    }
    return readers;
}

IndexStore::LibraryRead IndexStore::libraryRecords(std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    LibraryRead full = inReadTransaction(db_, [&] {
        LibraryRead read;
        read.stamp = highestStamp(db_);
        const auto byDate = rowsByDate(db_, stop);
        const RowPlaces places(byDate);
        const std::int64_t highestRow =
            byDate.empty()
                ? 0
                : std::max_element(byDate.begin(), byDate.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->second;

        SplitReaders transactions;
        std::vector<sqlite3*> connections{db_};
        if (libraryReadParts_ > 1 && highestRow >= librarySplitRows_) {
            const auto others = splitReaders(read.stamp, transactions);
            connections.insert(connections.end(), others.begin(), others.end());
        }

        // Equal ranges of row ids up to the highest (at least 1 when split); the first takes
        // every row id below it, the last every one above.
        const auto count = static_cast<std::int64_t>(connections.size());
        std::vector<std::int64_t> firsts{std::numeric_limits<std::int64_t>::min()};
        std::vector<std::int64_t> lasts;
        for (std::int64_t index = 1; index < count; ++index) {
            lasts.push_back(highestRow / count * index);
            firsts.push_back(lasts.back() + 1);
        }
        lasts.push_back(std::numeric_limits<std::int64_t>::max());

        // The records of every chunk sit in one slab, so the list faults in a few large pages.
        SlabAllocator<LibraryRecord> storage;
        if (!byDate.empty())
            storage = SlabAllocator<LibraryRecord>(
                std::make_shared<Slab>(byDate.size() * sizeof(LibraryRecord)));
        std::vector<LibraryList::Chunk> chunks;
        chunks.reserve((byDate.size() + LibraryList::kChunkSize - 1) / LibraryList::kChunkSize);
        for (std::size_t start = 0; start < byDate.size(); start += LibraryList::kChunkSize)
            chunks.emplace_back(storage).reserve(
                std::min(LibraryList::kChunkSize, byDate.size() - start));
        makeRecords(chunks, byDate.size(), connections.size());
        read.rows.resize(byDate.size());
        std::vector<PartTarget> targets;
        std::size_t rowsFrom = 0;
        for (std::size_t index = 0; index < connections.size(); ++index) {
            const std::size_t rows = places.countBetween(firsts[index], lasts[index]);
            targets.push_back({places, chunks, read.rows, rowsFrom, rows});
            rowsFrom += rows;
        }

        std::vector<std::exception_ptr> errors(connections.size());
        auto readInto = [&](std::size_t index) {
            try {
                readPart(connections[index], firsts[index], lasts[index], stop, targets[index]);
            } catch (...) {
                errors[index] = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> threads;
            for (std::size_t index = 1; index < connections.size(); ++index)
                threads.emplace_back(readInto, index);
            readInto(0);
        }
        transactions.end();
        throwIfCancelled(stop);
        for (const auto& error : errors)
            if (error)
                std::rethrow_exception(error);
        orderTies(byDate, connections.size(), chunks);
        read.records = LibraryList::ofChunks(std::move(chunks));
        return read;
    });
    return full;
}

} // namespace tamrel
