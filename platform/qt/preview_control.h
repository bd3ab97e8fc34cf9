// The preview of a print page control's document, as the platform's print
// and preview control shows one: a page at a time on a grey ground, with the
// page number and count, page turning and zoom above it. A page is drawn from
// the pages the print control records when it is first shown, at the zoom of
// the moment; a page never shown is never drawn, so a document of any length
// shows its first page at once.
//
// Page turning: the buttons, Page Up / Page Down, Home / End and the wheel
// (past the page's end when the page is taller than the view). Zoom: the
// buttons and Ctrl+wheel, the whole page and the page's width.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

class QAbstractScrollArea;
class QLabel;
class QToolButton;

namespace vbqt {

class PrintControl;

class PreviewControl : public QWidget {
    Q_OBJECT
public:
    enum class Fit { None, WholePage, PageWidth };

    explicit PreviewControl(QWidget* parent = nullptr);
    ~PreviewControl() override;

    // The document shown, not owned; it outlives the control or is replaced.
    void setDocument(const PrintControl* document);
    // The document was made anew: its first page, nothing drawn yet. While
    // it is not `complete`, pages are still being added and the last page
    // recorded is not finished, so it is not shown.
    void updatePreview(bool complete = true);
    // Pages were added (and, `complete`, the last one finished); the page
    // shown stays.
    void pagesAdded(bool complete);

    // The pages that can be shown.
    int pageCount() const;
    bool isComplete() const { return complete_; }
    // 1-based; 0 without pages.
    int currentPage() const { return page_; }
    // Turns to the page, kept within the document.
    void setCurrentPage(int page);

    double zoom() const { return zoom_; }
    Fit fit() const { return fit_; }
    // 1: the paper at its own size on this screen; kept within the limits.
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitWholePage();
    void fitPageWidth();
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 4.0;

    // The paper of the page shown, in the view's viewport; empty without one.
    QRect paperRect() const;
    QAbstractScrollArea* view() const;
    // Page pictures drawn since the document came: each page shown for the
    // first time, or at another zoom, is drawn once.
    int pagesDrawn() const { return drawn_; }
    // Page `index` (0-based) as this control draws it, `pixelsPerTwip`
    // pixels a twip; null without such a page.
    QImage drawPage(int index, double pixelsPerTwip) const;

    QToolButton* cmdFirstPage = nullptr;
    QToolButton* cmdPreviousPage = nullptr;
    QLabel* lblPage = nullptr;
    QToolButton* cmdNextPage = nullptr;
    QToolButton* cmdLastPage = nullptr;
    QToolButton* cmdZoomOut = nullptr;
    QLabel* lblZoom = nullptr;
    QToolButton* cmdZoomIn = nullptr;
    QToolButton* cmdWholePage = nullptr;
    QToolButton* cmdPageWidth = nullptr;

signals:
    void currentPageChanged(int page);
    // The page (1-based) was painted on the screen.
    void pagePainted(int page);

private:
    class PageView;

    // Screen pixels a twip at the zoom.
    double pixelsPerTwip(double zoom) const;
    QSize paperPixels(double zoom) const;
    // The zoom that fits the fit mode into the view; the zoom as it is for none.
    double fittedZoom() const;
    void applyZoom(double zoom, Fit fit, const QPoint* anchor);
    // The next zoom of the steps up (1) or down (-1).
    void stepZoom(int direction, const QPoint* anchor);
    void layoutPage();
    void showState();
    // The page's picture at the zoom, drawn when it is not yet.
    const QImage& picture();
    void painted();
    // The wheel without Ctrl: scrolls within the page, and turns the page
    // past its end. True when it was used.
    bool turnByWheel(int delta);

    const PrintControl* document_ = nullptr;
    PageView* view_ = nullptr;
    bool complete_ = true;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::WholePage;
    int wheel_ = 0;  // the wheel's turn not yet used, eighths of a degree
    int drawn_ = 0;
    QImage picture_;
    int pictureIndex_ = -1;
    QSize pictureSize_;
};

}  // namespace vbqt
