/*
 * Opens a URL by running a desktop helper program as a child process and reports how that ended,
 * or asks Qt when no helper is installed. A process-wide launcher variable decides which function
 * openers get; it starts as the helper-based one and can be replaced. The result callback runs
 * either before the call returns, when no helper exists, or later from the event loop.
 */
#include "integration/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace tamrel {
namespace {

Launcher& chosenLauncher() {
    // A function-local static is built on first use, so the launcher is ready even when another
    // static object's constructor asks for it.
    static Launcher launcher = &launchWithDesktop;
    return launcher;
}

} // namespace

Launcher defaultLauncher() {
    return chosenLauncher();
}

void setDefaultLauncher(Launcher launcher) {
    // An empty launcher restores the standard one, so defaultLauncher never returns a function
    // that would throw when called.
    chosenLauncher() = launcher ? std::move(launcher) : Launcher(&launchWithDesktop);
}

void launchWithDesktop(const QUrl& url, std::function<void(const LaunchResult&)> done) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    QStringList arguments{url.toString(QUrl::FullyEncoded)};
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("gio"));
        arguments.prepend(QStringLiteral("open"));
    }
    if (program.isEmpty()) {
        // In this branch the callback runs before the function returns, so callers must not rely
        // on it coming later.
        done(QDesktopServices::openUrl(url) ? LaunchResult{}
                                            : LaunchResult{LaunchResult::noLauncher, {}, 0});
        return;
    }
    // Unowned: an application the launcher runs in its own process may outlive any window, and
    // Tamrel quitting must not end it. Its output goes nowhere, so a chatty one never blocks.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Only the gio form has two arguments, "open" and the URL; xdg-open gets the URL alone. The
    // name later lets FileOpener tell whose exit status it reads.
    const QString name =
        arguments.size() > 1 ? QStringLiteral("gio open") : QStringLiteral("xdg-open");
    // Shared because both handlers below need the callback, though just one of them calls it for a
    // given process.
    auto finish = std::make_shared<std::function<void(const LaunchResult&)>>(std::move(done));
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish, name](int exitCode, QProcess::ExitStatus exitStatus) {
                         // Deleted later, not here, since the process is still emitting this
                         // signal.
                         process->deleteLater();
                         if (exitStatus == QProcess::NormalExit && exitCode == 0)
                             (*finish)(LaunchResult{});
                         else
                             (*finish)(
                                 LaunchResult{LaunchResult::failed, name,
                                              exitStatus == QProcess::NormalExit ? exitCode : -1});
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finish, name](QProcess::ProcessError error) {
                         // Other errors, such as a crash, are followed by finished, which reports
                         // them; acting on them here would call the callback twice. A process that
                         // failed to start never emits finished.
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         (*finish)(LaunchResult{LaunchResult::failed, name, -1});
                     });
    process->start();
}

} // namespace tamrel
