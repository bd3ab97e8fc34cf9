#include "printing/pdf_file.h"

#include "model/failure.h"
#include "model/globals.h"
#include "model/project_file.h"
#include "model/save_choice.h"
#include "platform/qt/print_control.h"
#include "platform/ui/ui.h"
#include "printing/destinations.h"

#include <QDir>
#include <QFileInfo>

namespace printing {

bool IsPdfFile(const std::string& printer) { return printer == kPdfFileName; }

std::string ProposedPdfPath(const std::string& reportName)
{
    QString name = QString::fromStdString(reportName);
    // What a file name cannot hold.
    for (const QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'}) name.replace(bad, u'_');
    name = name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("印刷");
    QString dir = QString::fromStdString(model::gFileDir);
    dir.replace(u'\\', u'/');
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
    return choice.chosen() ? choice.path : std::string();
}

void WritePdfFile(const vbqt::PrintControl& document, const std::string& path)
{
    const QByteArray pdf = document.pdf(1200);
    if (pdf.isEmpty())
        throw model::Failure(model::FailureKind::OutOfMemory, "pdf file: the pages could not be made in memory");
    model::WriteFileAtomically(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
}

}  // namespace printing
