#include "screens/evidence/EvidenceRequest.h"

namespace tamrel {

QString submittedQuestion(const QString& typed) {
    return typed.trimmed();
}

QString indexedTextCountText(std::int64_t count) {
    return QString::number(count) + QStringLiteral(" files with indexed text");
}

QString evidenceHeader(const QString& submitted) {
    return QStringLiteral("Evidence for \u201C") + submitted + QStringLiteral("\u201D");
}

QString evidenceSourceCountText(std::int64_t count) {
    return QString::number(count) + QStringLiteral(" sources");
}

} // namespace tamrel
