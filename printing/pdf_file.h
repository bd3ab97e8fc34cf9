// The PDF file among the printers: the pages go to a file the user names,
// as every desktop print dialog offers, with or without a print server.
#pragma once

#include <QByteArray>

#include <string>

namespace vbqt {
class PrintControl;
}

namespace printing {

// Its name in the list of printers; no queue of the server can have it (a
// queue's name has no blank).
inline constexpr const char* kPdfFileName = "PDF ファイル";

bool IsPdfFile(const std::string& printer);

// The pages as a PDF, each on its own paper, made on a worker from a copy
// that shares them while the window waits: quietly at first, then saying
// how far it is and offering 中止, which throws PrintCancelled. Pages that
// cannot be made in memory throw OutOfMemory.
QByteArray PdfOfPages(const vbqt::PrintControl& document);

// A name for the file: the report's, in the folder of the project where it
// has one, else in the user's home.
std::string ProposedPdfPath(const std::string& reportName);

// Asks where (the program's save dialog, on `proposal`, with its question
// before an existing file is replaced); empty when the user chose no file.
std::string ChoosePdfFile(const std::string& proposal);
// Writes the pages (on their own paper, as the preview shows them) to the
// file; an existing file is replaced only by a whole new one (written
// beside it, synced, renamed). A disk that cannot take it throws, and the
// old file stays as it was.
void WritePdfFile(const vbqt::PrintControl& document, const std::string& path);

}  // namespace printing
