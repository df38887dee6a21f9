// The memo window "Notatka" over the memo field of a document form: what it starts with,
// where it stands, what a confirmed text does while the document is edited and outside
// editing (stored at once, or refused while another workstation holds the record), and a
// cancelled or unconfirmed window.

#include "trade/AP_MEMO.h"

#include "trade_fixture.h"

#include "ui/MV_FRM.h"
#include "ui/formseam.h"
#include "views/MV_C7.h"
#include "views/MemoEdit.h"

#include "platform/forms/forms.h"

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

constexpr int kOpis = 26;

// The part of a document window that holds the note.
class NoteForm : public forms::Form {
public:
    NoteForm() : forms::Form(QStringLiteral("DokFrm"))
    {
        setCaption(QStringLiteral("Faktura VAT numer FV/1/2024"));
        move(600, 600, 9000, 5400);
        number = add<forms::TextBox>(QStringLiteral("TNumer"));
        number->move(120, 120, 3000, 315);
        note = add<forms::TextBox>(QStringLiteral("TOpis"));
        note->setTag(QStringLiteral("C7"));
        note->setDataField(QStringLiteral("OPIS,DOKUMENT"));
        note->move(120, 600, 3000, 315);
    }
    forms::TextBox* number;
    forms::TextBox* note;
};

class MemoEditTest : public TradeFixture {
protected:
    std::unique_ptr<NoteForm> form;
    std::int32_t rec = 0;
    std::vector<QRect> placed;

    void SetUp() override
    {
        TradeFixture::SetUp();
        cb::code4lockDelay(dbEngine, 1);
        c7resetForTests();
        c7init(3);
        fr7seam::enable();
        fr7seam::onShown([this](forms::Form& f) { placed.push_back(QRect(f.left(), f.top(), f.width(), f.height())); });
        rec = append(hDokument, {{"IDLAN", fl4.branchId}, {"IDF", 1}, {"RDOK", QStringLiteral("V")}});
        z4go(hDokument, rec);
        z4lockCurrent(hDokument);
        z4writeText(QStringLiteral("Stara notatka"), hDokument, kOpis);
        z4flush(hDokument);
        OpenDok.dokFlags = 0;
        OpenDok.recNo = rec;
        OpenDok.IDF = 1;
        z4go(hDokument, rec);
        memo4Load(hDokument);
        form = std::make_unique<NoteForm>();
        fr7setupForm(*form, 2);
        ASSERT_TRUE(c7formLoad(*form));
        form->show();
        c7readRow(2, hDokument, rec);
        form->note->setFocus();
        forms::testing::processEvents();
        ASSERT_EQ(forms::Screen::activeControl(), form->note);
    }
    void TearDown() override
    {
        form.reset();
        memoEditResetForTests();
        c7resetForTests();
        fr7seam::disable();
        TradeFixture::TearDown();
    }
    QString opis()
    {
        z4go(hDokument, rec);
        return z4readText(hDokument, kOpis).trimmed();
    }
    void steps(std::initializer_list<const char*> lines)
    {
        for (const char* l : lines) ASSERT_TRUE(fr7seam::step(QString::fromUtf8(l))) << l;
    }
};

TEST_F(MemoEditTest, StoredAtOnceOutsideEditing)
{
    bool shot = false;
    fr7seam::onShown([&](forms::Form& f) {
        placed.push_back(QRect(f.left(), f.top(), f.width(), f.height()));
        auto& w = static_cast<MemoEdit&>(f);
        EXPECT_EQ(w.eText->text(), QStringLiteral("Stara notatka"));
        EXPECT_EQ(w.eText->selStart(), 0);
        w.eText->setText(QStringLiteral("Dostawa po 14:00.\r\nKlient prosi o fakturę w dwóch egzemplarzach."));
        forms::testing::saveScreenshot(f, QStringLiteral("memo_notatka"));
        shot = true;
    });
    steps({"MemoEdit key EText(0) KEY_RETURN,1"});
    EXPECT_EQ(memo4Edit(*form, kOpis), 1);
    EXPECT_TRUE(shot);
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Notatka"));
    const QString text = QStringLiteral("Dostawa po 14:00.\r\nKlient prosi o fakturę w dwóch egzemplarzach.");
    EXPECT_EQ(memo4Get(), text);
    EXPECT_EQ(opis(), text);
    // Half the screen wide, 3200 high, by the form's right and bottom edges (to a pixel).
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    const int px = forms::Screen::twipsPerPixelX();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].width(), sw / 2, px);
    EXPECT_NEAR(placed[0].height(), 3200, px);
    EXPECT_NEAR(placed[0].x(), std::min(600 + 9000 - sw / 2 - 100, sw / 2), px);
    EXPECT_NEAR(placed[0].y(), std::min(600 + 5400 - 3200 - 100, sh - 3200), px);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(MemoEditTest, RecordHeldElsewhere)
{
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), "locked 0");
    steps({"MemoEdit type EText(0)  i nowa", "MemoEdit key EText(0) KEY_RETURN,2"});
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(memo4Edit(*form, kOpis), 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::memoLockFailed);
    EXPECT_EQ(ib7seam::boxes()[0].flags, 16);
    EXPECT_EQ(memo4Get(), QStringLiteral("Stara notatka"));
    EXPECT_EQ(opis(), QStringLiteral("Stara notatka"));
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
}

TEST_F(MemoEditTest, WhileEditingTheCacheTakesItAndTheFieldShowsItsStart)
{
    OpenDok.dokFlags = 2;
    // A character typed into the field begins the text; Enter alone starts a new line.
    form->note->setText(QStringLiteral("P"));
    steps({"MemoEdit type EText(0) rzesyłka kurierem", "MemoEdit key EText(0) KEY_RETURN",
           "MemoEdit type EText(0) do magazynu", "MemoEdit key EText(0) KEY_RETURN,4"});
    EXPECT_EQ(memo4Edit(*form, kOpis), 1);
    const QString text = QStringLiteral("Przesyłka kurierem\r\ndo magazynu");
    EXPECT_EQ(memo4Get(), text);
    EXPECT_EQ(form->note->text(), text.left(15));
    EXPECT_EQ(opis(), QStringLiteral("Stara notatka")); // written with the document
    // The memo's own first character typed again edits the whole memo.
    form->note->setFocus();
    forms::testing::processEvents();
    form->note->setText(QStringLiteral("P"));
    steps({"MemoEdit key EText(0) KEY_ESCAPE"});
    EXPECT_EQ(memo4Edit(*form, kOpis), 0);
    ASSERT_EQ(fr7seam::shown().size(), 2u);
    EXPECT_EQ(memo4Get(), text);
    EXPECT_EQ(form->note->text(), text); // the field shows the memo again
}

// A note cleared and confirmed is cleared in the record: at once outside editing, with the
// document's write while editing; the next load finds it empty.
TEST_F(MemoEditTest, AClearedNoteIsCleared)
{
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        z4go(hDokument, rec);
        z4lockCurrent(hDokument);
        z4writeText(QStringLiteral("Stara notatka"), hDokument, kOpis);
        z4flush(hDokument);
        memo4Load(hDokument);
        OpenDok.dokFlags = editing ? 2 : 0;
        form->note->setFocus();
        forms::testing::processEvents();
        fr7seam::onShown([](forms::Form& f) { static_cast<MemoEdit&>(f).eText->setText(QString()); });
        steps({"MemoEdit key EText(0) KEY_RETURN,1"});
        EXPECT_EQ(memo4Edit(*form, kOpis), 1);
        EXPECT_TRUE(memo4Get().isEmpty());
        if (editing) {
            // The document's write.
            z4go(hDokument, rec);
            z4lockCurrent(hDokument);
            memo4Write(hDokument);
            z4flush(hDokument);
        }
        EXPECT_TRUE(opis().isEmpty()) << opis().toStdString();
        memo4Load(hDokument);
        EXPECT_TRUE(memo4Get().isEmpty());
    }
}

TEST_F(MemoEditTest, OnlyFromTheActiveMemoField)
{
    form->number->setFocus();
    forms::testing::processEvents();
    EXPECT_EQ(memo4Edit(*form, kOpis), 0);
    EXPECT_TRUE(fr7seam::shown().empty());
    form->note->setFocus();
    forms::testing::processEvents();
    steps({"MemoEdit key EText(0) KEY_ESCAPE"});
    EXPECT_EQ(memo4Edit(*form, kOpis), 0);
    EXPECT_EQ(opis(), QStringLiteral("Stara notatka"));
    EXPECT_EQ(memo4Get(), QStringLiteral("Stara notatka"));
}

} // namespace
