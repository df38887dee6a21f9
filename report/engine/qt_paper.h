#pragma once
// Pages of the report engine over QPainter: a PDF file, images for the preview and a
// printer. One logical unit is one pixel of the device, and text is measured with the
// metrics of the same device it is drawn on, so that a layout made for a page holds
// on that page.
//
// Colours are Windows colour values 0x00BBGGRR; a value with any of the top eight bits
// set (0x10000000 among them) is no colour: nothing is drawn with it. Line styles are
// the Windows pen styles 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none;
// line widths count in pixels of a 96 dpi screen. Font attribute bits: 1 bold, 2 italic,
// 4 underline, 8 strike-out, 0x10 an opaque text background (the background colour).
// Report texts are code page 1250. The page margins are the report page's margin1 to
// margin4 as left, top, right and bottom.
//
// As with every paper, the destructor is not virtual: a paper is destroyed through
// its own type.

#include "report/model/paper.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPicture>
#include <QString>

#include <memory>
#include <vector>

class QPaintDevice;
class QPdfWriter;
class QPrinter;

class CQtPaper : public CPaper {
public:
    ~CQtPaper();
    CQtPaper(const CQtPaper&) = delete;
    CQtPaper& operator=(const CQtPaper&) = delete;

    void InitPaper(std::uint32_t handle, rPage* page) override;
    void GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) override;
    int GetPaperKind() override;
    int ExtTextOutA(int x, int y, unsigned options, const rect* clip, const char* text, unsigned length,
                    int* advances) override;
    point MoveTo(int x, int y) override;
    int LineTo(int x, int y) override;
    int Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int mode) override;
    // Kinds with a binary block that holds an image (PNG, JPEG, BMP ...) draw it into
    // the rectangle; anything else draws nothing and answers 0.
    int DrawSpecial(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t kind,
                    void* data, std::int32_t dataSize, vq_string text, std::int32_t extra) override;
    void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
    void SetFontName(const char* name) override;
    void SetFontColor(int colour) override;
    void SetFontAttr(unsigned attr) override;
    void SetFontSize(unsigned points) override;
    void SetFillColor(int colour) override;
    void SetLineColor(int colour) override;
    void SetBkColor(int colour) override;
    void SetLineWidth(int width) override;
    void SetLineStyle(int style) override;
    int GetTextHeight(const char* text) override;
    int GetTextWidth(const char* text) override;
    unsigned SetTextAlign(unsigned align) override;

    // The family a report font name stands for here: the old Central European names
    // ("Arial CE") are the plain family; fontconfig finds its metric twin.
    static QString familyOf(const char* reportFontName);
    // A Windows colour value as a Qt colour; invalid for "no colour".
    static QColor colourOf(int value);

protected:
    CQtPaper();
    // The device of the current page: the factors follow its resolution.
    void useDevice(QPaintDevice* device);
    QPaintDevice* device() const { return m_pDevice; }
    // Painting on the current device (begun on first use, ended by endPainting).
    QPainter& painter();
    void endPainting();

private:
    QFont currentFont() const;
    QPen currentPen() const;

    QPaintDevice* m_pDevice = nullptr;
    QPainter m_painter;
    QString m_fontFamily = QStringLiteral("Arial");
    unsigned m_nFontPoints = 10;
    unsigned m_nFontAttr = 0;
    QColor m_fontColour = Qt::black;
    QColor m_fillColour;
    QColor m_lineColour = Qt::black;
    QColor m_bkColour = Qt::white;
    int m_nLineWidth = 1;
    int m_nLineStyle = 0;
    unsigned m_nTextAlign = 0;
    point m_position;
};

// A PDF file; every page has the report page's size.
class CPdfPaper : public CQtPaper {
public:
    explicit CPdfPaper(const QString& fileName, int dpi = 600);
    ~CPdfPaper();
    int SetPageSize(std::int32_t& width, std::int32_t& height) override;
    void BeginDoc() override;
    int NextPage() override;
    void EndDoc() override;

private:
    std::unique_ptr<QPdfWriter> m_pWriter;
};

// Pages as images for the preview, white, at the given resolution.
class CImagePaper : public CQtPaper {
public:
    explicit CImagePaper(int dpi = 96);
    ~CImagePaper();
    int SetPageSize(std::int32_t& width, std::int32_t& height) override;
    void BeginDoc() override;
    int NextPage() override;
    void EndDoc() override;
    void ClearPage(int page) override;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Page 1 is the first; an empty image for a page that is not there.
    QImage Page(int page) const;

private:
    QImage newPage() const;

    int m_nDpi;
    std::vector<QImage> m_pages;
};

// Pages kept as recorded drawing (QPicture), one logical unit one pixel of a 96 dpi
// screen; fonts are recorded in pixels so that a page plays back at any scale.
class CRecordPaper : public CQtPaper {
public:
    CRecordPaper();
    ~CRecordPaper();
    int SetPageSize(std::int32_t& width, std::int32_t& height) override;
    void BeginDoc() override;
    int NextPage() override;
    void EndDoc() override;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // The pages, taken out of the paper (which is empty afterwards).
    std::vector<std::unique_ptr<QPicture>> TakePages();

private:
    void startPage();
    std::vector<std::unique_ptr<QPicture>> m_pages;
};

// A printer (CUPS through QPrinter), the whole sheet addressed from its corner.
class CPrinterPaper : public CQtPaper {
public:
    // The printer stays the caller's and must outlive the paper.
    explicit CPrinterPaper(QPrinter* printer);
    ~CPrinterPaper();
    int SetPageSize(std::int32_t& width, std::int32_t& height) override;
    void BeginDoc() override;
    int NextPage() override;
    void EndDoc() override;

private:
    QPrinter* m_pPrinter;
};
