#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamrel {

// One stored embedding: the vector of one file. Any values are accepted here; the index checks
// them when the entry is inserted.
struct VectorEntry {
    std::string fileID;
    std::vector<float> vector;
};

// One answer of a nearest-neighbour query: a file and its cosine similarity (-1 to 1).
struct VectorMatch {
    std::string fileID;
    float score = 0;

    bool operator==(const VectorMatch&) const = default;
};

// An in-memory nearest-neighbour index over the vectors of one embedding provider, one vector per
// file, ranked by cosine similarity. A plain value: copies are independent, a mutation needs
// exclusive access to its copy.
class LocalVectorIndex {
public:
    LocalVectorIndex(std::string providerID, std::int64_t dimensions)
        : providerID_(std::move(providerID)), dimensions_(dimensions) {}

    const std::string& providerID() const { return providerID_; }
    std::int64_t dimensions() const { return dimensions_; }

    // Inserts the entry, or replaces the one with the same file identifier (the replacement moves
    // to the end). Throws IntelligenceError::invalidQuery, leaving the index unchanged, when the
    // vector's length differs from the dimensions or it holds an infinity or NaN.
    void upsert(VectorEntry entry);

    // The stored files most similar to `query`, best first, at most `limit` of them; equal scores
    // keep insertion order. A zero query, zero entries and a limit below 1 give nothing. Throws
    // IntelligenceError::invalidQuery for a query of the wrong length or with non-finite values.
    std::vector<VectorMatch> nearest(const std::vector<float>& query, std::int64_t limit) const;

private:
    std::string providerID_;
    std::int64_t dimensions_;
    std::vector<VectorEntry> entries_;
};

} // namespace tamrel
