// The administration window: its rights grid, its commands, the Administrator's account,
// the rights of the user who opens it, and saves that meet another workstation's.

#include "programs/Solvshell/tests/shell_fixture.h"

#include "platform/testsupport/peer.h"

#include <QListWidget>

using namespace shelltest;
using forms::testing::FormDriver;

namespace {

class ShellAdmin : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        install(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
        standardUsers();
        ib7seam::setDefault(IB7_OK);
    }

    // Opens the window as `who` and lets `drive` work on it; the window must be closed by
    // it (the seam fails the test otherwise).
    void open(const QString& who, const std::function<void(AccessControl&, FormDriver&)>& drive)
    {
        actAs(who);
        fr7seam::onShown([&](forms::Form& f) {
            auto& w = static_cast<AccessControl&>(f);
            FormDriver d(w);
            forms::testing::settle();
            drive(w, d);
        });
        acf_ControlShow();
        fr7seam::onShown(nullptr);
    }

    static int rowOf(AccessControl& w, int right) { return acf_rowOfRight(w, right); }
    static QString flagOf(AccessControl& w, int right) { return acf_cellText(w, rowOf(w, right), 1); }
    // Puts the grid's current row on the right and types the key into the grid.
    static void key(AccessControl& w, FormDriver& d, int right, Qt::Key k)
    {
        w.ATbl->setRow(rowOf(w, right));
        w.ATbl->setCol(3);
        d.key(QStringLiteral("ATbl"), -1, k);
    }
    static void pick(AccessControl& w, FormDriver& d, const QString& user)
    {
        auto* list = qobject_cast<QListWidget*>(w.UserList->widget());
        const auto items = list->findItems(user, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << user.toStdString();
        d.clickItem(QStringLiteral("UserList"), -1, list->row(items[0]));
    }
    static void command(FormDriver& d, int button) { d.click(QStringLiteral("iBut"), button); }

    // The rights of a group as the file holds them.
    a4GroupEntry groupInFile(const QString& name)
    {
        const a4UserFileImage img = a4parseUserFile(bytesOf(usersPath()));
        for (const a4GroupEntry& g : img.groups)
            if (g.name == name) return g;
        ADD_FAILURE() << "no group " << name.toStdString();
        return {};
    }
    QStringList usersInFile()
    {
        QStringList ids;
        for (const a4UserEntry& u : a4parseUserFile(bytesOf(usersPath())).users) ids << u.identifier;
        return ids;
    }
};

TEST_F(ShellAdmin, ScreenshotsWithAndWithoutTheRightToEdit)
{
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        pick(w, d, QStringLiteral("Kowalski"));
        EXPECT_TRUE(w.iBut[0]->visible() && w.iBut[1]->visible() && w.iBut[2]->visible());
        EXPECT_TRUE(w.UText0->enabled() && w.GroupList->enabled());
        EXPECT_TRUE(w.OnOffBox->visible());
        EXPECT_TRUE(acf_rightsEditable());
        EXPECT_EQ(w.panel[2]->caption(), QStringLiteral("  Prawa dostępu dla użytkowników z grupy  Sprzedawcy"));
        EXPECT_EQ(w.panel[3]->caption(), QStringLiteral("Bieżący użytkownik: ADMIN (ADMIN)"));
        EXPECT_FALSE(d.screenshot(QStringLiteral("solvshell_access_admin")).isEmpty());
        command(d, 3);
    });
    // Wiśniewski may open the window and see the others (rights 1 and 3), not edit (2).
    open(QStringLiteral("Wiśniewski"), [](AccessControl& w, FormDriver& d) {
        EXPECT_EQ(w.UserList->text(), QStringLiteral("Wiśniewski"));
        EXPECT_FALSE(w.iBut[0]->visible() || w.iBut[1]->visible() || w.iBut[2]->visible());
        EXPECT_FALSE(w.UText0->enabled() || w.MText1->enabled() || w.UText2->enabled() || w.GroupList->enabled());
        EXPECT_FALSE(acf_rightsEditable());
        EXPECT_FALSE(w.OnOffBox->visible());
        EXPECT_TRUE(w.UserList->enabled());
        EXPECT_TRUE(w.iBut[5]->visible()); // his own password
        pick(w, d, QStringLiteral("Kowalski"));
        EXPECT_FALSE(w.iBut[5]->visible()); // nobody else's
        EXPECT_EQ(flagOf(w, 20), QStringLiteral("T"));
        // A key in the grid changes nothing without right 2.
        key(w, d, 10, Qt::Key_T);
        EXPECT_EQ(flagOf(w, 10), QStringLiteral("N"));
        EXPECT_FALSE(d.screenshot(QStringLiteral("solvshell_access_viewer")).isEmpty());
        command(d, 3);
    });
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(ShellAdmin, WithoutRightThreeTheListCannotBeRead)
{
    a4LoadUserFile(false);
    a4Groups[2].rights[2] = false; // Magazyn: rights 1, 20, 26
    ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
    open(QStringLiteral("Wiśniewski"), [](AccessControl& w, FormDriver& d) {
        EXPECT_FALSE(w.UserList->enabled());
        EXPECT_EQ(w.UserList->foreColor(), forms::rgb(255, 255, 255));
        command(d, 3);
    });
    // Without right 1 the window does not open.
    a4LoadUserFile(false);
    a4Groups[2].rights[0] = false;
    ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
    actAs(QStringLiteral("Wiśniewski"));
    acf_ControlShow();
    EXPECT_TRUE(fr7seam::shown().size() == 1u);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("Operacja otwarcia okna z prawami dostępu")));
}

TEST_F(ShellAdmin, SubRightsFollowTheirMainRight)
{
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        pick(w, d, QStringLiteral("Kowalski"));
        // 58 is a sub-right of 54, which Sprzedawcy lack: the grant is undone.
        key(w, d, 58, Qt::Key_T);
        EXPECT_EQ(flagOf(w, 58), QStringLiteral("N"));
        // With 54 granted the sub-rights take; refusing 54 refuses 58, 56 and 51 again,
        // but not 57, the next main right.
        key(w, d, 54, Qt::Key_Space);
        for (int r : {58, 56, 51, 57}) key(w, d, r, Qt::Key_T);
        for (int r : {54, 58, 56, 51, 57}) EXPECT_EQ(flagOf(w, r), QStringLiteral("T")) << r;
        key(w, d, 54, Qt::Key_N);
        for (int r : {54, 58, 56, 51}) EXPECT_EQ(flagOf(w, r), QStringLiteral("N")) << r;
        EXPECT_EQ(flagOf(w, 57), QStringLiteral("T"));
        // The current row never rests on a separator: Down from 3 skips the line to 16.
        w.ATbl->setRow(rowOf(w, 3));
        d.key(QStringLiteral("ATbl"), -1, Qt::Key_Down);
        EXPECT_EQ(w.ATbl->row(), rowOf(w, 16));
        command(d, 3);
    });
    const a4GroupEntry g = groupInFile(QStringLiteral("Sprzedawcy"));
    EXPECT_TRUE(g.rights[57 - 1]);
    for (int r : {54, 58, 56, 51}) EXPECT_FALSE(g.rights[size_t(r - 1)]) << r;
    EXPECT_TRUE(g.rights[20 - 1]);
}

TEST_F(ShellAdmin, GroupOneCannotBeEditedAndUserOneNeverLeavesIt)
{
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        EXPECT_EQ(acf_selectedUser(), 1);
        EXPECT_EQ(acf_shownGroup(), 1);
        EXPECT_FALSE(acf_rightsEditable());
        EXPECT_FALSE(w.GroupList->enabled());
        key(w, d, 10, Qt::Key_N);
        EXPECT_EQ(flagOf(w, 10), QStringLiteral("T"));
        // Deleting the Administrator is refused.
        command(d, 2);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Administratora nie można usunąć z listy użytkowników!"));
        // Kowalski can go (after the question).
        pick(w, d, QStringLiteral("Kowalski"));
        ib7seam::answer(IB7_YES);
        command(d, 2);
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Czy potwierdzasz usunięcie użytkownika \r\nKowalski ?"));
        EXPECT_EQ(w.UserList->listCount(), 3);
        EXPECT_EQ(w.UserList->text(), QStringLiteral("ADMIN"));
        command(d, 3);
    });
    EXPECT_EQ(usersInFile(), QStringList({"ADMIN", "NOWAK", "Wiśniewski"}));
}

TEST_F(ShellAdmin, NewUserAndNewGroup)
{
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        ib7seam::answer(IB7_OK, QStringLiteral("Serwis"));
        command(d, 1);
        ib7seam::answer(IB7_OK, QStringLiteral("serwis"));
        command(d, 1); // the same name in another case
        EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Nazwy grup użytkowników nie mogą się powtarzać!"));
        ib7seam::answer(IB7_OK, QStringLiteral("Nowik"));
        command(d, 0);
        EXPECT_EQ(w.UText0->text(), QStringLiteral("Nowik"));
        EXPECT_EQ(w.MText1->text(), QString());
        EXPECT_EQ(w.GroupList->text(), QStringLiteral("Serwis"));
        ib7seam::answer(IB7_OK, QStringLiteral("kowalski"));
        command(d, 0);
        EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Identyfikatory użytkowników nie mogą się powtarzać!"));
        // Only letters, blanks, dots and dashes go into the full name.
        d.type(QStringLiteral("MText"), 1, QStringLiteral("Jan 2 Nowik-Ł.7"));
        EXPECT_EQ(w.MText1->text(), QStringLiteral("Jan  Nowik-Ł."));
        command(d, 3);
    });
    const a4UserFileImage img = a4parseUserFile(bytesOf(usersPath()));
    const a4UserEntry& nowik = img.users.back();
    EXPECT_EQ(nowik.identifier, QStringLiteral("Nowik"));
    EXPECT_EQ(nowik.fullName, QStringLiteral("Jan  Nowik-Ł."));
    EXPECT_EQ(nowik.groupName, QStringLiteral("Serwis"));
    const a4GroupEntry g = groupInFile(QStringLiteral("Serwis"));
    EXPECT_TRUE(std::none_of(g.rights.begin(), g.rights.end(), [](bool r) { return r; }));
}

TEST_F(ShellAdmin, RepeatedIdentifierIsRefusedAndTheEntryComesBack)
{
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        pick(w, d, QStringLiteral("Kowalski"));
        d.type(QStringLiteral("UText"), 0, QStringLiteral("nowak"));
        EXPECT_EQ(w.UserList->text(), QStringLiteral("nowak")); // the list follows the typing
        pick(w, d, QStringLiteral("Wiśniewski"));
        EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Identyfikatory użytkowników nie mogą się powtarzać!"));
        EXPECT_EQ(w.UserList->text(), QStringLiteral("Kowalski"));
        EXPECT_EQ(w.UText0->text(), QStringLiteral("Kowalski"));
        // An empty identifier is refused as well, with a beep only.
        const size_t boxes = ib7seam::boxes().size();
        w.UText0->setText(QString());
        pick(w, d, QStringLiteral("NOWAK"));
        EXPECT_EQ(ib7seam::boxes().size(), boxes);
        EXPECT_EQ(w.UText0->text(), QStringLiteral("Kowalski"));
        // The ask-password switch, by its label.
        d.click(QStringLiteral("OnOffLabel"));
        EXPECT_EQ(w.OnOffBox->value(), 0);
        command(d, 3);
    });
    EXPECT_EQ(usersInFile(), QStringList({"ADMIN", "Kowalski", "NOWAK", "Wiśniewski"}));
    a4AskPassword = true;
    a4ReadAskPassword();
    EXPECT_FALSE(a4AskPassword);
}

TEST_F(ShellAdmin, NewUserWithoutAFullNameGetsHisIdentifier)
{
    open(QStringLiteral("ADMIN"), [](AccessControl&, FormDriver& d) {
        ib7seam::answer(IB7_OK, QStringLiteral("Lis"));
        command(d, 0);
        command(d, 3);
    });
    const a4UserFileImage img = a4parseUserFile(bytesOf(usersPath()));
    EXPECT_EQ(img.users.back().identifier, QStringLiteral("Lis"));
    EXPECT_EQ(img.users.back().fullName, QStringLiteral("Lis"));
    EXPECT_EQ(img.users.back().groupName, QStringLiteral("Magazyn")); // the last group
}

TEST_F(ShellAdmin, ExitFollowsUserOneIntoTheSettingsFile)
{
    // A new identifier for the Administrator.
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        w.UText0->setFocus();
        d.type(QStringLiteral("UText"), 0, QStringLiteral("Prezes"));
        EXPECT_EQ(w.UserList->text(), QStringLiteral("Prezes"));
        command(d, 3);
    });
    a4SysDefaults();
    EXPECT_EQ(a4AdminId, QStringLiteral("Prezes"));
    EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("admin1")));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Prezes"));

    // A new password set in the window for him.
    const QByteArray before = bytesOf(sysPath());
    open(QStringLiteral("Prezes"), [](AccessControl&, FormDriver& d) {
        ib7seam::answer(IB7_OK, QStringLiteral("prezes9"));
        ib7seam::answer(IB7_OK, QStringLiteral("prezes9"));
        command(d, 5);
        command(d, 3);
    });
    EXPECT_NE(bytesOf(sysPath()), before);
    a4SysDefaults();
    EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("PREZES9")));
    QString id = QStringLiteral("prezes"), full, password, rights;
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("prezes9")));

    // Somebody else's password leaves the settings file alone.
    const QByteArray after = bytesOf(sysPath());
    open(QStringLiteral("Prezes"), [](AccessControl& w, FormDriver& d) {
        pick(w, d, QStringLiteral("NOWAK"));
        ib7seam::answer(IB7_OK, QStringLiteral("nowak9"));
        ib7seam::answer(IB7_OK, QStringLiteral("nowak9"));
        command(d, 5);
        command(d, 3);
    });
    EXPECT_EQ(bytesOf(sysPath()), after);
    id = QStringLiteral("nowak");
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("nowak9")));
}

TEST_F(ShellAdmin, RowsOfProgramsNotInstalledAreMissingAndTheirFlagsKept)
{
    a4LoadUserFile(false);
    for (int r : {18, 77, 120, 127}) a4Groups[1].rights[size_t(r - 1)] = true; // Sprzedawcy
    ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        for (int r : {18, 77, 120, 121, 127}) EXPECT_EQ(rowOf(w, r), -1) << r;
        EXPECT_GE(rowOf(w, 72), 0);
        pick(w, d, QStringLiteral("Kowalski"));
        key(w, d, 10, Qt::Key_T);
        command(d, 3);
    });
    const a4GroupEntry g = groupInFile(QStringLiteral("Sprzedawcy"));
    for (int r : {10, 18, 77, 120, 127}) EXPECT_TRUE(g.rights[size_t(r - 1)]) << r;

    // With the export and tax-ledger programs in the program folder their rows are there.
    for (const char* name : {"ledgerpost", "taxbook"}) {
        QFile f(prog + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    open(QStringLiteral("ADMIN"), [](AccessControl& w, FormDriver& d) {
        EXPECT_EQ(rowOf(w, 18), rowOf(w, 1) + 4); // after 1, 2, 3 and the line
        EXPECT_EQ(rowOf(w, 77), rowOf(w, 72) - 1);
        EXPECT_GE(rowOf(w, 120), 0);
        EXPECT_EQ(rowOf(w, 127), rowOf(w, 120) + 7);
        command(d, 3);
    });
}

TEST_F(ShellAdmin, CurrentUserMissingFromTheListEndsTheSuite)
{
    a4User.USERNAME = QStringLiteral("Duch");
    a4setAllRights();
    int announced = 0;
    acf_announceEnd = [&announced] { ++announced; };
    acf_ControlShow();
    acf_announceEnd = nullptr;
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(fr7seam::shown().empty());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("W liście użytkowników brak danych użytkownika bieżącego. Program zostanie zamknięty."));
}

TEST_F(ShellAdmin, SaveRefusedAfterAnotherWorkstationSavedReloadsTheWindow)
{
    testsupport::PeerProcess other(QStringLiteral("solvshell_host"), {prog, data});
    open(QStringLiteral("ADMIN"), [&](AccessControl& w, FormDriver& d) {
        ib7seam::answer(IB7_OK, QStringLiteral("Mój"));
        command(d, 0);
        // Meanwhile another workstation adds a user and saves.
        ASSERT_EQ(other.ask(QStringLiteral("load")), QStringLiteral("load=1"));
        other.ask(QStringLiteral("adduser Obcy"));
        ASSERT_EQ(other.ask(QStringLiteral("save")), QStringLiteral("save=0"));
        // The Administrator renames himself too: the refused save drops the rename, and he
        // stays the current user under the name the file holds.
        pick(w, d, QStringLiteral("ADMIN"));
        w.UText0->setFocus();
        d.type(QStringLiteral("UText"), 0, QStringLiteral("Szef"));
        command(d, 3);
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Dane użytkowników zostały w międzyczasie zmienione na innym stanowisku."));
        ASSERT_TRUE(w.visible()); // reloaded, still open
        EXPECT_EQ(ends, 0);
        EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
        EXPECT_EQ(w.panel[3]->caption(), QStringLiteral("Bieżący użytkownik: ADMIN (ADMIN)"));
        QStringList shown;
        for (int i = 0; i < w.UserList->listCount(); ++i) shown << w.UserList->list(i);
        EXPECT_TRUE(shown.contains(QStringLiteral("Obcy")));
        EXPECT_FALSE(shown.contains(QStringLiteral("Mój")));
        EXPECT_FALSE(a4Modified);
        command(d, 3); // nothing modified: closes without writing
    });
    EXPECT_EQ(other.finish(), 0);
    EXPECT_TRUE(usersInFile().contains(QStringLiteral("Obcy")));
    EXPECT_FALSE(usersInFile().contains(QStringLiteral("Mój")));
    EXPECT_FALSE(usersInFile().contains(QStringLiteral("Szef")));
    EXPECT_EQ(ends, 0);
}

TEST_F(ShellAdmin, SaveRefusedAfterTheSettingsFileTookTheRenamePutsItBack)
{
    // Another workstation saves after the window's own look at the file and after the
    // settings file took the Administrator's new name and switch, just before the save.
    testsupport::PeerProcess other(QStringLiteral("solvshell_host"), {prog, data});
    const QByteArray sysBefore = bytesOf(sysPath());
    int hooked = 0;
    acf_beforeUsersSave = [&] {
        ++hooked;
        EXPECT_EQ(a4AdminId, QStringLiteral("Szef")); // the settings file was written
        EXPECT_NE(bytesOf(sysPath()), sysBefore);
        ASSERT_EQ(other.ask(QStringLiteral("load")), QStringLiteral("load=1"));
        other.ask(QStringLiteral("adduser Obcy"));
        ASSERT_EQ(other.ask(QStringLiteral("save")), QStringLiteral("save=0"));
    };
    open(QStringLiteral("ADMIN"), [&](AccessControl& w, FormDriver& d) {
        w.UText0->setFocus();
        d.type(QStringLiteral("UText"), 0, QStringLiteral("Szef"));
        d.click(QStringLiteral("OnOffLabel"));
        ASSERT_EQ(w.OnOffBox->value(), 0);
        command(d, 3);
        EXPECT_EQ(hooked, 1);
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Dane użytkowników zostały w międzyczasie zmienione na innym stanowisku."));
        ASSERT_TRUE(w.visible());
        EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
        EXPECT_EQ(a4AdminId, QStringLiteral("ADMIN"));
        EXPECT_TRUE(a4AskPassword);
        EXPECT_EQ(w.OnOffBox->value(), 1);
        command(d, 3); // nothing modified: closes without writing
    });
    acf_beforeUsersSave = nullptr;
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(bytesOf(sysPath()), sysBefore);
    const QStringList ids = usersInFile();
    EXPECT_TRUE(ids.contains(QStringLiteral("Obcy")));
    EXPECT_FALSE(ids.contains(QStringLiteral("Szef")));
    EXPECT_TRUE(ids.contains(QStringLiteral("ADMIN")));
    // Read back as the next start reads it: the Administrator and his password as before.
    a4SysDefaults();
    EXPECT_EQ(a4AdminId, QStringLiteral("ADMIN"));
    EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("admin1")));
    EXPECT_EQ(ends, 0);
}

TEST_F(ShellAdmin, TwoWorkstationsSavingAtOnce)
{
    // Both load, both add a user, both save at the same moment: one save goes through,
    // the later one is refused with its message.
    testsupport::PeerProcess a(QStringLiteral("solvshell_host"), {prog, data});
    testsupport::PeerProcess b(QStringLiteral("solvshell_host"), {prog, data});
    ASSERT_EQ(a.ask(QStringLiteral("load")), QStringLiteral("load=1"));
    ASSERT_EQ(b.ask(QStringLiteral("load")), QStringLiteral("load=1"));
    a.ask(QStringLiteral("adduser Adam"));
    b.ask(QStringLiteral("adduser Beata"));
    a.send(QStringLiteral("save"));
    b.send(QStringLiteral("save"));
    const QString ra = a.readLine().value_or(QString()), rb = b.readLine().value_or(QString());
    EXPECT_EQ(QStringList({ra, rb}).count(QStringLiteral("save=0")), 1) << ra.toStdString() << " " << rb.toStdString();
    EXPECT_EQ(QStringList({ra, rb}).count(QStringLiteral("save=2")), 1);
    testsupport::PeerProcess& later = ra == QLatin1String("save=2") ? a : b;
    EXPECT_TRUE(
        later.ask(QStringLiteral("boxes"))
            .contains(QStringLiteral("Dane użytkowników zostały w międzyczasie zmienione na innym stanowisku.")));
    const QStringList ids = usersInFile();
    EXPECT_NE(ids.contains(QStringLiteral("Adam")), ids.contains(QStringLiteral("Beata")));

    // Many saves from both while a third reads: the file is never torn and no save is lost.
    testsupport::PeerProcess reader(QStringLiteral("solvshell_host"), {prog, data});
    const int n = 25;
    const int before = int(usersInFile().size());
    reader.send(QStringLiteral("watch %1").arg(before + 2 * n));
    a.send(QStringLiteral("stress %1 A").arg(n));
    b.send(QStringLiteral("stress %1 B").arg(n));
    EXPECT_TRUE(a.waitLine(QStringLiteral("stress retries=")).startsWith(QStringLiteral("stress")));
    EXPECT_TRUE(b.waitLine(QStringLiteral("stress retries=")).startsWith(QStringLiteral("stress")));
    const QString watched = reader.waitLine(QStringLiteral("watch"));
    EXPECT_TRUE(watched.startsWith(QStringLiteral("watch torn=0 "))) << watched.toStdString();
    const QStringList all = usersInFile();
    EXPECT_EQ(int(all.size()), before + 2 * n);
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(all.contains(QStringLiteral("A%1").arg(i)));
        EXPECT_TRUE(all.contains(QStringLiteral("B%1").arg(i)));
    }
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
    EXPECT_EQ(reader.finish(), 0);
}

} // namespace

namespace {

// The Administrator's account through every road into a save of the users file: the
// settings file as it stands at the start or after it, times what the Administrator
// changes in the window. The users file always keeps the Administrator (who can log in
// with what the file and the settings file agree on), and the current user is one of its
// users: the window opens for him again.
enum class SysState { Sound, MissingAtStart, ReadOnlyAfterStart, BadChecksum };
enum class Change { FullName, Name, Password, AnotherUser };

class ShellAdminAccount : public ShellAdmin, public ::testing::WithParamInterface<std::tuple<SysState, Change>> { };

TEST_P(ShellAdminAccount, TheAdministratorStaysInTheUsersFile)
{
    const SysState state = std::get<0>(GetParam());
    const Change change = std::get<1>(GetParam());
    ib7seam::setDefault(IB7_OK);
    if (state == SysState::MissingAtStart) {
        ASSERT_TRUE(QFile::remove(sysPath()));
    } else if (state == SysState::BadChecksum) {
        QByteArray bytes = bytesOf(sysPath());
        qsizetype pos = 8; // the password item's fifth scrambled byte
        pos += 1 + static_cast<unsigned char>(bytes[pos]);
        pos += 2;
        pos += 1 + static_cast<unsigned char>(bytes[pos]);
        pos += 2 + 4;
        bytes[pos] = char(bytes[pos] ^ 0x20);
        QFile f(sysPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    a4SysDefaults(); // the start
    ASSERT_EQ(a4AdminId.isEmpty(), state == SysState::MissingAtStart || state == SysState::BadChecksum);
    // A settings file that cannot be written any more (the write's temporary name is taken).
    if (state == SysState::ReadOnlyAfterStart) ASSERT_TRUE(QDir().mkpath(prog + QStringLiteral("/targos.tmp")));
    const bool sysWritable = state == SysState::Sound || state == SysState::BadChecksum;
    ib7seam::clearBoxes();

    open(QStringLiteral("ADMIN"), [&](AccessControl& w, FormDriver& d) {
        switch (change) {
            case Change::FullName:
                w.MText1->setFocus();
                d.type(QStringLiteral("MText"), 1, QStringLiteral("Adam Główny"));
                break;
            case Change::Name:
                w.UText0->setFocus();
                d.type(QStringLiteral("UText"), 0, QStringLiteral("Prezes"));
                break;
            case Change::Password:
                ib7seam::answer(IB7_OK, QStringLiteral("nowe99"));
                ib7seam::answer(IB7_OK, QStringLiteral("nowe99"));
                command(d, 5);
                break;
            case Change::AnotherUser:
                pick(w, d, QStringLiteral("Kowalski"));
                w.UText0->setFocus();
                d.type(QStringLiteral("UText"), 0, QStringLiteral("Kowal"));
                break;
        }
        command(d, 3);
        EXPECT_FALSE(w.visible());
    });

    const a4UserFileImage img = a4parseUserFile(bytesOf(usersPath()));
    ASSERT_TRUE(img.good);
    ASSERT_FALSE(img.users.empty());
    const a4UserEntry& admin = img.users.front();
    const bool renamed = change == Change::Name && sysWritable;
    EXPECT_EQ(admin.identifier, renamed ? QStringLiteral("Prezes") : QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.groupName, QStringLiteral("Administrator"));
    const bool newPassword = change == Change::Password && sysWritable;
    EXPECT_TRUE(a4PasswordMatches(admin.password, newPassword ? QStringLiteral("nowe99") : QStringLiteral("admin1")));
    if (change == Change::FullName) EXPECT_EQ(admin.fullName, QStringLiteral("Adam Główny"));
    if (change == Change::AnotherUser) EXPECT_TRUE(usersInFile().contains(QStringLiteral("Kowal")));
    EXPECT_EQ(usersInFile().size(), 4);
    // The settings file names the same account when it could be written, else it stays.
    if (state == SysState::MissingAtStart) EXPECT_FALSE(QFileInfo::exists(sysPath()));
    if (sysWritable) {
        a4SysDefaults();
        EXPECT_EQ(a4AdminId, admin.identifier);
    }
    // The current user is one of the file's users, under the name the file holds.
    EXPECT_EQ(a4User.USERNAME, admin.identifier);
    EXPECT_TRUE(usersInFile().contains(a4User.USERNAME));
    bool shown = false;
    fr7seam::onShown([&](forms::Form& f) {
        shown = true;
        FormDriver d(f);
        command(d, 3);
    });
    acf_ControlShow();
    fr7seam::onShown(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ends, 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, ShellAdminAccount,
                         ::testing::Combine(::testing::Values(SysState::Sound, SysState::MissingAtStart,
                                                              SysState::ReadOnlyAfterStart, SysState::BadChecksum),
                                            ::testing::Values(Change::FullName, Change::Name, Change::Password,
                                                              Change::AnotherUser)));

} // namespace
