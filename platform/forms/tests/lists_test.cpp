// List and combo boxes, the folder and file list boxes.

#include "platform/forms/tests/test_forms.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;

namespace {
// Drives list boxes, combo boxes and the folder and file lists through their properties and
// through simulated input. The helper joins the items of a control that offers listCount and list
// into one string, so a whole order is compared at once. An EventRecorder writes the form's events
// to an EventLog, and the tests check both the events that must come and the silence where nothing
// may be raised. Several tests attach the recorder after filling the list, which keeps the setup
// out of the counts.
template <class L> QString items(const L& l)
{
    QStringList r;
    for (int i = 0; i < l.listCount(); ++i) r << l.list(i);
    return r.join(QLatin1Char(','));
}
} // namespace

TEST_F(FormsTest, SortedListIgnoresCaseAndPlacesPolishLetters)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<ListBox>(QStringLiteral("Lista"));
    l->setSorted(true);
    const QStringList in
        = {QStringLiteral("żółw"),  QStringLiteral("Zebra"), QStringLiteral("ala"), QStringLiteral("Łódź"),
           QStringLiteral("lampa"), QStringLiteral("Ąb"),    QStringLiteral("Ala"), QStringLiteral("źdźbło"),
           QStringLiteral("Ćma"),   QStringLiteral("cel"),   QStringLiteral("10"),  QStringLiteral("B")};
    for (int i = 0; i < in.size(); ++i) {
        l->addItem(in[i]);
        // newIndex tells where the sorted insertion put the item, which is seldom the loop
        // counter. When lampa comes fifth, the list holds ala, Łódź, Zebra, żółw, so it lands at
        // index 1 and gets 4 as its data. Later insertions move items again, so the data must move
        // with them for the check below to hold.
        l->setItemData(l->newIndex(), i);
    }
    // Case does not count and a Polish letter follows its base letter: Ąb stands before B, Łódź
    // after lampa, and ź before ż at the end. A comparison of raw character codes would put Zebra
    // before ala and Łódź after Zebra.
    EXPECT_EQ(str(items(*l)), "10,ala,Ala,Ąb,B,cel,Ćma,lampa,Łódź,Zebra,źdźbło,żółw");
    for (int i = 0; i < l->listCount(); ++i)
        EXPECT_EQ(str(in[l->itemData(i)]), str(l->list(i))) << "ItemData travels with its item";
    // The same order in a combo box and after sorting a filled list.
    auto* c = f.add<ComboBox>(QStringLiteral("Wybor"));
    for (const QString& s : in) c->addItem(s);
    c->setSorted(true);
    EXPECT_EQ(str(items(*c)), "10,ala,Ala,Ąb,B,cel,Ćma,lampa,Łódź,Zebra,źdźbło,żółw");
}

TEST_F(FormsTest, ListItemsByIndexAndListIndexClick)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<ListBox>(QStringLiteral("Lista"));
    EventLog log;
    EventRecorder rec(f, log);
    l->addItem(QStringLiteral("b"));
    // Index 0 puts a in front of b, while c, added without an index, goes to the end and makes
    // newIndex 2.
    l->addItem(QStringLiteral("a"), 0);
    l->addItem(QStringLiteral("c"));
    EXPECT_EQ(l->newIndex(), 2);
    EXPECT_EQ(str(items(*l)), "a,b,c");
    // The value -1 means that no item is chosen, and adding items does not choose one.
    EXPECT_EQ(l->listIndex(), -1);
    EXPECT_EQ(log.entries().size(), 0) << "adding items raises nothing";
    l->setListIndex(1);
    EXPECT_EQ(str(log.joined()), "Lista.Click");
    EXPECT_EQ(str(l->text()), "b");
    // Choosing the item that is already current raises no second Click, so the log stays at one
    // entry.
    l->setListIndex(1);
    EXPECT_EQ(log.entries().size(), 1);
    l->setList(1, QStringLiteral("B"));
    EXPECT_EQ(str(l->list(1)), "B");
    // Reading past the end gives an empty text instead of an error.
    EXPECT_EQ(str(l->list(7)), "");
    l->removeItem(0);
    EXPECT_EQ(str(items(*l)), "B,c");
    // Only two items are left, so index 9 does not exist: the call must return quietly and raise
    // no event.
    l->removeItem(9);
    l->clear();
    EXPECT_EQ(l->listCount(), 0);
    EXPECT_EQ(l->listIndex(), -1);
    EXPECT_EQ(log.entries().size(), 1) << "RemoveItem and Clear raise no Click: " << str(log.joined());
}

TEST_F(FormsTest, ListClickedByTheUser)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<ListBox>(QStringLiteral("Lista"));
    l->move(120, 120, 3000, 1500);
    for (const char* s : {"jeden", "dwa", "trzy"}) l->addItem(QString::fromLatin1(s));
    f.show();
    EventLog log;
    EventRecorder rec(f, log);
    FormDriver d(f);
    d.clickItem(QStringLiteral("Lista"), -1, 2);
    EXPECT_EQ(l->listIndex(), 2);
    EXPECT_EQ(log.count(QStringLiteral("Lista.Click")), 1) << str(log.joined());
    d.key(QStringLiteral("Lista"), -1, Qt::Key_Up);
    EXPECT_EQ(l->listIndex(), 1);
    EXPECT_EQ(log.count(QStringLiteral("Lista.Click")), 2);
    // The numbers are the key code and the shift word: 38 for Up, 0 for no shift key held. The
    // same key press moves the choice from 2 to 1 and raises Click, just as the mouse did.
    EXPECT_EQ(log.count(QStringLiteral("Lista.KeyDown 38 0")), 1);
}

TEST_F(FormsTest, CheckListStyle)
{
    Form f(QStringLiteral("F"));
    auto* l = f.add<ListBox>(QStringLiteral("Kolumny"));
    l->setStyle(1);
    for (const char* s : {"Nazwa", "Cena", "Ilość"}) l->addItem(QString::fromUtf8(s));
    EventLog log;
    EventRecorder rec(f, log);
    l->setSelected(2, true);
    l->setSelected(0, true);
    // Item 0 is already checked, so this call must raise nothing: the log below holds two
    // ItemCheck entries for three calls, and no Click.
    l->setSelected(0, true);
    EXPECT_TRUE(l->selected(0));
    EXPECT_FALSE(l->selected(1));
    EXPECT_TRUE(l->selected(2));
    EXPECT_EQ(l->selCount(), 2);
    EXPECT_EQ(str(log.joined()), "Kolumny.ItemCheck 2 | Kolumny.ItemCheck 0");
    // The cast is unchecked and relies on the list box being built on a QListWidget. Whoever
    // changes that widget class must change this line too.
    auto* w = static_cast<QListWidget*>(l->widget());
    EXPECT_EQ(w->item(1)->checkState(), Qt::Unchecked) << "every item shows its box";
}

TEST_F(FormsTest, ComboStylesTextAndEvents)
{
    Form f(QStringLiteral("F"));
    auto* c = f.add<ComboBox>(QStringLiteral("Kraj"));
    for (const char* s : {"Polska", "Czechy", "Niemcy"}) c->addItem(QString::fromLatin1(s));
    EventLog log;
    EventRecorder rec(f, log);
    // The text is not among the items, so the box keeps it as free text, has no current index and
    // raises Change.
    c->setText(QStringLiteral("Słowacja"));
    EXPECT_EQ(str(c->text()), "Słowacja");
    EXPECT_EQ(c->listIndex(), -1);
    EXPECT_EQ(str(log.joined()), "Kraj.Change");
    log.clear();
    c->setListIndex(1);
    EXPECT_EQ(str(c->text()), "Czechy");
    EXPECT_EQ(str(log.joined()), "Kraj.Click") << "choosing an item is no Change";
    c->setItemData(1, 420);
    EXPECT_EQ(c->itemData(1), 420);
    // Inserting at 0 pushes Czechy from index 1 to 2, and both the current index and its data 420
    // have to follow.
    c->addItem(QStringLiteral("Austria"), 0);
    EXPECT_EQ(c->listIndex(), 2) << "the current item stays current";
    EXPECT_EQ(c->itemData(2), 420);
    // A drop-down list takes only its own items.
    auto* lista = f.add<ComboBox>(QStringLiteral("Magazyn"));
    lista->setStyle(2);
    lista->addItem(QStringLiteral("Główny"));
    lista->addItem(QStringLiteral("Sklep"));
    EXPECT_EQ(str(lista->text()), "");
    // The match ignores case: sklep selects Sklep at index 1.
    lista->setText(QStringLiteral("sklep"));
    EXPECT_EQ(lista->listIndex(), 1);
    // A text without a matching item is refused and the earlier choice stays, so neither the index
    // nor the text changes.
    lista->setText(QStringLiteral("Hurtownia"));
    EXPECT_EQ(lista->listIndex(), 1);
    EXPECT_EQ(str(lista->text()), "Sklep");
    lista->clear();
    EXPECT_EQ(lista->listCount(), 0);
}

TEST_F(FormsTest, FolderAndFileListBoxes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir root(tmp.path());
    root.mkpath(QStringLiteral("Raporty/Stare"));
    root.mkpath(QStringLiteral("archiwum"));
    // The files stay empty because only their names matter: mixed case for sorting and matching,
    // and README for a name without an extension.
    for (const char* n : {"Raporty/faktura.vqr", "Raporty/PARAGON.VQR", "Raporty/opis.txt", "Raporty/README"}) {
        QFile file(root.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Form f(QStringLiteral("F"));
    auto* dir = f.add<DirListBox>(QStringLiteral("Katalogi"));
    auto* files = f.add<FileListBox>(QStringLiteral("Pliki"));
    // This handler is the only path from the folder box to the file box, so each successful
    // dir->setPath below also moves files. The recorder attached afterwards must log Change
    // without displacing the handler.
    dir->onChange = [&] { files->setPath(dir->path()); };
    EventLog log;
    EventRecorder rec(f, log);
    ASSERT_TRUE(dir->setPath(root.path()));
    // Negative indexes lead upwards: -1 is the open folder and -2 its parent. Subfolders start at
    // 0, as full paths sorted without regard to case, so archiwum comes before Raporty.
    EXPECT_EQ(str(dir->list(-1)), str(root.absolutePath()));
    EXPECT_EQ(str(dir->list(-2)), str(QFileInfo(root.absolutePath()).absolutePath()));
    EXPECT_EQ(dir->listCount(), 2);
    EXPECT_EQ(str(dir->list(0)), str(root.filePath(QStringLiteral("archiwum"))));
    EXPECT_EQ(str(dir->list(1)), str(root.filePath(QStringLiteral("Raporty"))));
    EXPECT_EQ(dir->listIndex(), -1);
    // The full path from the list can be opened directly. Raporty contains only the folder Stare,
    // hence a count of 1.
    ASSERT_TRUE(dir->setPath(dir->list(1)));
    EXPECT_EQ(dir->listCount(), 1);
    EXPECT_EQ(str(files->path()), str(root.filePath(QStringLiteral("Raporty"))));
    EXPECT_EQ(str(items(*files)), "faktura.vqr,opis.txt,PARAGON.VQR,README") << "*.* takes names without a dot";
    files->setPattern(QStringLiteral("*.vqr"));
    EXPECT_EQ(str(items(*files)), "faktura.vqr,PARAGON.VQR");
    // A semicolon separates patterns and case is ignored: opis.txt and the two vqr files make 3.
    files->setPattern(QStringLiteral("*.txt;*.VQR"));
    EXPECT_EQ(files->listCount(), 3);
    // The name is found regardless of case, fileName returns the spelling on disk, and the choice
    // raises the single Click counted below.
    files->setFileName(QStringLiteral("paragon.vqr"));
    EXPECT_EQ(str(files->fileName()), "PARAGON.VQR");
    // A missing folder and an empty path return false, keep the old path and raise nothing. That
    // is why the counts below stay at 2, one for the root and one for Raporty.
    EXPECT_FALSE(dir->setPath(root.filePath(QStringLiteral("brak"))));
    EXPECT_FALSE(files->setPath(QString()));
    EXPECT_EQ(str(files->path()), str(root.filePath(QStringLiteral("Raporty"))));
    EXPECT_EQ(log.count(QStringLiteral("Katalogi.Change")), 2) << str(log.joined());
    EXPECT_EQ(log.count(QStringLiteral("Pliki.PathChange")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Pliki.PatternChange")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Pliki.Click")), 1);
}
