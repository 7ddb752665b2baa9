#pragma once

#include "vault/VaultCrypto.h"
#include "vault/VaultError.h"
#include "vault/VaultFormat.h"
#include "vault/VaultStore.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::test {

inline constexpr const char* kPassword = "correct horse battery staple";

// A store with a cheap key derivation and an observer of processed chunks.
class TestVaultStore : public VaultStore {
public:
    using VaultStore::Stage;
    static constexpr std::uint32_t kIterations = 1000;

    explicit TestVaultStore(std::string directory, bool unnamedExportTemporaries = true)
        : VaultStore(std::move(directory), Tuning{kIterations, unnamedExportTemporaries}) {}

    using VaultStore::ImportStep;
    std::function<void(Stage, std::uint64_t)> onChunk;
    std::function<void(ImportStep)> onImportStep;

protected:
    void chunkProcessed(Stage stage, std::uint64_t index) override {
        if (onChunk)
            onChunk(stage, index);
    }
    void importReached(ImportStep step) override {
        if (onImportStep)
            onImportStep(step);
    }
};

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Deterministic, non-repeating content of `size` bytes.
inline std::string sampleContent(std::size_t size, unsigned seed = 1) {
    std::string data(size, '\0');
    std::uint32_t state = 2166136261u ^ seed;
    for (char& c : data) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeWhole(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The manifest text of `count` copies of one small item under distinct ids, built directly (a
// JSON library takes long for 100,000 items in a sanitizer build).
inline std::string manyItemsManifest(std::size_t count) {
    std::string text = "{\"items\":[";
    char id[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(id, sizeof id, "%08X-0000-4000-8000-000000000000", static_cast<unsigned>(i));
        text += i ? ",{\"id\":\"" : "{\"id\":\"";
        text += id;
        text += "\",\"name\":\"one.txt\",\"size\":1,\"importedAt\":786692800.5,\"sha256\":\"";
        text += "6b86b273ff34fce19d6b804eff5a3f5747ada4eaa22f1d49c01e52ddb7875b4b\"}";
    }
    return text + "]}";
}

// Rewrites the manifest of the vault in `directory` (made by a TestVaultStore with `password`)
// so that its sealed plaintext is `plaintext`, as a writer holding the key would.
inline void rewriteManifest(const std::string& directory, const std::string& password,
                            const std::string& plaintext) {
    const std::string path = directory + "/" + vaultformat::kManifestName;
    vaultformat::Envelope envelope =
        vaultformat::decodeEnvelope(readWhole(path), TestVaultStore::kIterations);
    const auto key =
        vaultcrypto::deriveMasterKey(password, bytesOf(envelope.salt), TestVaultStore::kIterations);
    envelope.iterations = TestVaultStore::kIterations;
    envelope.sealedManifest.assign(plaintext.size() + vaultcrypto::kSealOverhead, '\0');
    vaultcrypto::GcmCipher(*key).seal(
        bytesOf(vaultformat::manifestAad(envelope.salt)), bytesOf(plaintext),
        reinterpret_cast<std::uint8_t*>(envelope.sealedManifest.data()));
    writeWhole(path, vaultformat::encodeEnvelope(envelope));
}

inline void rewriteManifest(const std::string& directory, const std::string& password,
                            const std::vector<VaultItem>& items) {
    rewriteManifest(directory, password, vaultformat::encodeManifest(items));
}

// Runs `action` and returns the kind of the VaultError it throws; fails the test otherwise.
template <typename Action> VaultError::Kind vaultErrorOf(Action&& action) {
    try {
        action();
    } catch (const VaultError& error) {
        return error.kind();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected exception: " << error.what();
        return VaultError::Kind::io;
    }
    ADD_FAILURE() << "no VaultError was thrown";
    return VaultError::Kind::io;
}

} // namespace tamrel::test
