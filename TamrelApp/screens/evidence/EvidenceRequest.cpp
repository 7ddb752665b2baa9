/*
 * Builds the texts shown around an evidence run: the trimmed question, the header that puts it in
 * curly quotes, and two counts whose singular and plural nouns are handed to
 * DisplayFormat::countOf.
 */
#include "screens/evidence/EvidenceRequest.h"

#include "kit/DisplayFormat.h"

namespace tamrel {

QString submittedQuestion(const QString& typed) {
    return typed.trimmed();
}

QString indexedTextCountText(std::int64_t count) {
    return DisplayFormat::countOf(count, QStringLiteral("file"), QStringLiteral("files")) +
           QStringLiteral(" with indexed text");
}

QString evidenceHeader(const QString& submitted) {
    return QStringLiteral("Evidence for \u201C") + submitted + QStringLiteral("\u201D");
}

QString evidenceSourceCountText(std::int64_t count) {
    return DisplayFormat::countOf(count, QStringLiteral("source"), QStringLiteral("sources"));
}

} // namespace tamrel
