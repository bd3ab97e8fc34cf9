// Once QCoreApplication::exit has been called (the program is ending), every
// event loop that starts ends at once, the wait windows' and the dialogs'
// too, until the application's own loop has run again. A test that ends
// the program on purpose and fails before it lets the loops run again
// would fail every test after it: the fixture's TearDown calls this.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace testqt {

// True when the program is ending: an event loop started now ends at once.
inline bool ProgramEnding()
{
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    // -1: it never ran.
    return probe.exec() == -1;
}

// Lets the event loops run again where the program was ending.
inline void RunEventLoopsAgain()
{
    if (!ProgramEnding()) return;
    // The application's loop clears the end as it starts and as it ends. The
    // timer goes with this call: a stray exit that ends the loop first
    // leaves none behind to end a later one.
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    end.start(0);
    QCoreApplication::exec();
}

}  // namespace testqt
