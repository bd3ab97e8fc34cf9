// Talks to the print server through its own library, never waiting on it for
// long: the server may refuse a job (a queue set to reject), stop answering or
// drop the link, and the user is told each, where Qt's print support would
// hold the window for minutes or read the silence as "no printers".
//
// The work runs on a thread of its own while the calling thread waits through
// ui::Current().waitUntil, so the window stays alive and shows that it waits.
// A wait that ends before the work (the program is ending) gives the work a
// few seconds more at most.
#pragma once

#include "reports/printers.h"

#include <chrono>
#include <string>
#include <string_view>

namespace reports {

// How long the print server may keep the program waiting for any one thing
// (the link, an answer, room for more of the document) before the program
// gives up on it.
std::chrono::milliseconds PrintServerPatience();
// Tests shorten it. It also forgets what the last check found.
void SetPrintServerPatience(std::chrono::milliseconds patience);

// Asks the print server that Qt's print support would ask, before Qt does.
// Throws a model::Failure (PrintServerSilent) when it gives no answer within
// the patience. A machine with no print server passes: Qt finds no printers
// there at once. What it found holds a few seconds, for the several questions
// of one command.
void CheckPrintServer();

// The print server's default printer ("name" or "name/instance") as it is
// now; empty when it has none.
std::string DefaultQueue();

// Submits the PDF `document` to the queue `printer` ("name" or
// "name/instance") under `title`, with the instance's options and then
// `options`, in steps each checked: the job made, the document sent whole
// and the server's answer to it. Returns the job number. A job the server did
// not take whole is cancelled and a model::Failure thrown:
// PrintNotAccepted when the queue does not take jobs now, PrintRefused for
// another refusal, PrintServerSilent when the server stopped answering,
// PrintServerLost when the link broke, PrintInterrupted when the wait ended
// first; the technical detail carries the server's own text.
int SubmitPrintJob(const std::string& printer, std::string_view document, const std::string& title,
                   const PrintOptions& options);

}  // namespace reports
