/*
 * Splits the day at 12 and 17: hour 11 is morning, 12 afternoon, 17 evening.
 */
#include "screens/home/HomeGreeting.h"

namespace tamrel {

QString homeGreeting(int hour) {
    if (hour < 12)
        return QStringLiteral("Good morning");
    if (hour < 17)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

} // namespace tamrel
