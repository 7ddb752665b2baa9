/*
 * Assembles a PDF as one string in memory. makePdf first collects the object bodies, whose
 * positions in the list decide their numbers, then writes them out while noting each byte offset,
 * and ends with the cross-reference table and trailer built from those offsets. Given a password,
 * it also adds an encryption dictionary computed with the md5 and rc4 helpers.
 */
#pragma once

#include <array>
#include <cstdio>
#include <openssl/evp.h>
#include <string>
#include <vector>

// Writes small PDF documents for tests: one Helvetica text line per entry of each page, and on
// request a standard (RC4, 40-bit) security handler with a user password, which keeps the
// document locked to a reader without the password.
namespace tamrel::test {

// Parentheses delimit a PDF string and a backslash starts an escape, so each gets a backslash in
// front: a(b becomes a\(b.
inline std::string pdfEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

inline std::string hexOf(const std::string& bytes) {
    std::string out;
    char buffer[3];
    // Unsigned, because a negative char would be widened: 0xBF would print as FFFFFFBF and be cut
    // to FF by the three-byte buffer.
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", c);
        out += buffer;
    }
    return out;
}

inline std::string md5(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), size);
}

// Shuffles the table by the key and then XORs the data with the bytes drawn from it, so the same
// call encrypts and decrypts. The key must not be empty, since its size is used as a divisor.
inline std::string rc4(const std::string& key, const std::string& data) {
    std::array<unsigned char, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    std::string out = data;
    for (std::size_t n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(out[n] ^ s[(s[i] + s[j]) & 255]);
    }
    return out;
}

// `pages[i]` holds the text lines of page i + 1 (an empty list: a page without text).
inline std::string makePdf(const std::vector<std::vector<std::string>>& pages,
                           const std::string& userPassword = {}) {
    std::vector<std::string> objects; // object n is objects[n - 1]
    const int pageCount = static_cast<int>(pages.size());
    const int fontObject = 3;
    std::string kids;
    // Page i is object 4 + 2i and its text stream 5 + 2i, so the second page is 6 with stream 7.
    // These numbers are written before the objects exist; the order of the push_back calls below
    // must match them.
    for (int i = 0; i < pageCount; ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
                      " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pageCount; ++i) {
        std::string stream;
        if (!pages[i].empty()) {
            // TL sets the line spacing that T* moves down by after each line; without it the lines
            // would be printed over one another.
            stream = "BT /F1 12 Tf 14 TL 72 740 Td\n";
            for (const std::string& line : pages[i])
                stream += "(" + pdfEscape(line) + ") Tj T*\n";
            stream += "ET\n";
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
                          "/Font << /F1 " +
                          std::to_string(fontObject) + " 0 R >> >> /Contents " +
                          std::to_string(5 + 2 * i) + " 0 R >>");
        // A page without text still gets a stream, of length 0, which keeps the numbering in steps
        // of two.
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                          "endstream");
    }
    std::string trailerExtra;
    if (!userPassword.empty()) {
        // The length is passed because the literal contains zero bytes, where a plain conversion
        // would stop.
        static const std::string padding(
            "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
            "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
            32);
        // Gives exactly 32 bytes for a password of any length: "abc" is followed by the first 29
        // bytes of the padding, and a longer password is cut.
        auto padded = [&](const std::string& password) {
            return (password + padding).substr(0, 32);
        };
        const std::string id = "0123456789abcdef";
        // The order matters: this owner value is hashed into the key below, and that key then
        // yields the user value. Five bytes are the 40 bits of the key.
        const std::string owner =
            rc4(md5(padded("owner-secret")).substr(0, 5), padded(userPassword));
        const int permissions = -44;
        std::string p(4, '\0');
        // Low byte first: -44 is 0xFFFFFFD4, which gives D4 FF FF FF. The number written after /P
        // has to be the one hashed here.
        for (int k = 0; k < 4; ++k)
            p[k] = static_cast<char>((static_cast<unsigned>(permissions) >> (8 * k)) & 0xFF);
        const std::string key = md5(padded(userPassword) + owner + p + id).substr(0, 5);
        const std::string user = rc4(key, padding);
        objects.push_back("<< /Filter /Standard /V 1 /R 2 /O <" + hexOf(owner) + "> /U <" +
                          hexOf(user) + "> /P " + std::to_string(permissions) + " >>");
        // The encryption dictionary was pushed last, so the list's size is its object number. The
        // ID must hold the same bytes that went into the key.
        trailerExtra = " /Encrypt " + std::to_string(objects.size()) + " 0 R /ID [<" + hexOf(id) +
                       "> <" + hexOf(id) + ">]";
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        // Taken before the object is appended, so it points at the object's number: 9 for the
        // first, just after the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : offsets) {
        // Each entry must be exactly 20 bytes, 10 + 1 + 5 + 1 + 1 + 1 + 1, because readers locate
        // an entry by multiplying its number; hence the space before the newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
           trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace tamrel::test
