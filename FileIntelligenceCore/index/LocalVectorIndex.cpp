/*
 * Vectors are kept in a flat list, and a query is answered by scanning the whole list, with no
 * search structure to maintain. Inserts and queries pass the same check of length and finiteness,
 * so the scoring loop meets only finite vectors of equal length. Norms are computed afresh for
 * each query, so a replaced entry leaves no derived value to update.
 */
#include "index/LocalVectorIndex.h"

#include "index/IntelligenceError.h"

#include <algorithm>
#include <cmath>

namespace tamrel {
namespace {

bool fits(const std::vector<float>& vector, std::int64_t dimensions) {
    // The sign is tested first, because the cast would turn a negative count into a huge one.
    if (dimensions < 0 || vector.size() != static_cast<std::size_t>(dimensions))
        return false;
    return std::all_of(vector.begin(), vector.end(),
                       [](float value) { return std::isfinite(value); });
}

// Euclidean norm, summed in index order in double precision.
double norm(const std::vector<float>& vector) {
    double sum = 0;
    for (float value : vector)
        sum += static_cast<double>(value) * static_cast<double>(value);
    return std::sqrt(sum);
}

} // namespace

void LocalVectorIndex::upsert(VectorEntry entry) {
    if (!fits(entry.vector, dimensions_))
        throw IntelligenceError::invalidQuery(
            "Embedding dimensions or values do not match the provider");
    // The check above comes before this removal, so a rejected replacement leaves the file's old
    // vector in place.
    std::erase_if(entries_,
                  [&](const VectorEntry& stored) { return stored.fileID == entry.fileID; });
    entries_.push_back(std::move(entry));
}

std::vector<VectorMatch> LocalVectorIndex::nearest(const std::vector<float>& query,
                                                   std::int64_t limit) const {
    if (!fits(query, dimensions_))
        throw IntelligenceError::invalidQuery("Query vector is incompatible");
    double queryNorm = norm(query);
    if (!(queryNorm > 0) || limit < 1)
        return {};
    std::vector<VectorMatch> matches;
    matches.reserve(entries_.size());
    for (const VectorEntry& entry : entries_) {
        double entryNorm = norm(entry.vector);
        // A zero norm would make the division below 0/0.
        if (!(entryNorm > 0))
            continue;
        double dot = 0;
        std::size_t shared = std::min(query.size(), entry.vector.size());
        for (std::size_t i = 0; i < shared; ++i)
            dot += static_cast<double>(query[i]) * static_cast<double>(entry.vector[i]);
        // Rounding can carry the quotient of two parallel vectors slightly past 1.
        double cosine = std::clamp(dot / (queryNorm * entryNorm), -1.0, 1.0);
        matches.push_back({entry.fileID, static_cast<float>(cosine)});
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const VectorMatch& a, const VectorMatch& b) { return a.score > b.score; });
    if (static_cast<std::uint64_t>(limit) < matches.size())
        matches.resize(static_cast<std::size_t>(limit));
    return matches;
}

} // namespace tamrel
