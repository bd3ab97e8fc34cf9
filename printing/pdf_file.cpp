/*
 * Turns a print control's pages into PDF bytes on a worker while a conversation shows progress,
 * and saves them to a file the user picks. PdfOfPages is shared by WritePdfFile and the print
 * backend; ProposedPdfPath feeds ChoosePdfFile, whose path then goes to WritePdfFile.
 */
#include "printing/pdf_file.h"

#include "model/failure.h"
#include "model/globals.h"
#include "model/project_file.h"
#include "model/save_choice.h"
#include "platform/qt/print_control.h"
#include "platform/ui/ui.h"
#include "printing/conversation.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace printing {

bool IsPdfFile(const std::string& printer) { return printer == kPdfFileName; }

QByteArray PdfOfPages(const vbqt::PrintControl& document)
{
    auto talk = std::make_shared<Conversation>(Patience());
    talk->Say("印刷データを作っています…");
    // The copy and the result are held by shared pointers captured by value, so the closure owns
    // them rather than this function's locals.
    auto pages = std::make_shared<const vbqt::PrintControl>(document);
    auto pdf = std::make_shared<QByteArray>();
    Converse(talk, [pages, pdf](Conversation& c) {
        const std::string of = " / " + std::to_string(pages->PageCount()) + " ページ）";
        *pdf = pages->pdf(1200, [&c, &of](int made) {
            // Every page made is a sign of life.
            c.Sign();
            // `made` counts from zero: with `made` 0 of 3 pages, the text ends "1 / 3 ページ）".
            c.Say("印刷データを作っています…（" + std::to_string(made + 1) + of);
            // False once the user has abandoned the conversation, so page making is told to stop.
            return !c.Abandoned();
        });
    });
    // An empty result is taken as pages that did not fit in memory.
    if (pdf->isEmpty())
        throw model::Failure(model::FailureKind::OutOfMemory, "pdf: the pages could not be made in memory");
    return *pdf;
}

std::string ProposedPdfPath(const std::string& reportName)
{
    QString name = QString::fromStdString(reportName);
    // What a file name cannot hold.
    for (const QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'}) name.replace(bad, u'_');
    name = name.trimmed();
    // A name that is blank after trimming still gets a usable file name.
    if (name.isEmpty()) name = QStringLiteral("印刷");
    QString dir = QString::fromStdString(model::gFileDir);
    dir.replace(u'\\', u'/');
    // Backslashes are made forward slashes first, so a project folder written that way is still
    // checked; with no usable folder, the home folder is used.
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::homePath();
    return QDir(dir).filePath(name + QStringLiteral(".pdf")).toStdString();
}

std::string ChoosePdfFile(const std::string& proposal)
{
    ui::FileRequest request;
    request.save = true;
    request.title = "PDF ファイルに保存";
    request.initDir = QFileInfo(QString::fromStdString(proposal)).absolutePath().toStdString();
    request.fileName = proposal;
    request.filter = "PDF ﾌｧｲﾙ (*.pdf)|*.pdf";
    request.defaultExt = "pdf";
    const model::SavePathChoice choice = model::ChooseSavePath(request);
    // An empty path tells the caller that nothing was chosen.
    return choice.chosen() ? choice.path : std::string();
}

void WritePdfFile(const vbqt::PrintControl& document, const std::string& path)
{
    const QByteArray pdf = PdfOfPages(document);
    model::WriteFileAtomically(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
}

}  // namespace printing
