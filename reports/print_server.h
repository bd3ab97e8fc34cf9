// Hands a finished document to the print server and learns its answer: the
// server may refuse a job (a queue set to reject), and the job is then not
// printed, whatever the rendering said.
#pragma once

#include "reports/printers.h"

#include <string>

namespace reports {

// Submits the PDF at `file` to the queue `printer` ("name" or
// "name/instance") under `title`, with the queue's own options and then
// `options`. Returns the job number; throws a model::Failure
// (PrintNotAccepted when the queue does not take jobs now, PrintFailed
// otherwise) carrying the server's error text when the server takes no job.
// The print server's default printer ("name" or "name/instance") as it is
// now; empty when it has none.
std::string DefaultQueue();

int SubmitPrintJob(const std::string& printer, const std::string& file, const std::string& title,
                   const PrintOptions& options);

}  // namespace reports
