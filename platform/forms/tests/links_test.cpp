// The link members of forms, labels and text boxes: a serving form in this program or
// in another process (dde_peer), client labels and text boxes linked to it.
#include "platform/forms/links.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace forms;

namespace {

// Exercises links between controls on a client form and a form that serves its labels. SetUp
// starts the server form, then a test gives a client control its topic, its item and last its
// mode, which is the step that connects and can fail. Updates and notices pushed by the server are
// awaited with spinUntil, which runs up to a 20 second guard, while execute, poke and request are
// checked as soon as they return. Server and client share one process except in the notify test,
// where a peer process serves.
bool spinUntil(const std::function<bool()>& cond, int guardMs = 20000)
{
    return forms::testing::waitUntil(cond, guardMs);
}

// The application exists before the test's forms are built.
struct AppFirst {
    AppFirst() { forms::testing::app(); }
};

// Creating the application has to happen in a base class: bases are constructed before members,
// and the two Form members are built before SetUp runs.
class Links : public AppFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test serves under its own application name: tests run side by side.
        app = QStringLiteral("LinkTest%1").arg(::getpid());
        // The name is set before the form begins to serve, and clients build their topic from the
        // same string: with process id 4242 they ask for LinkTest4242|PlugT.
        setLinkApplication(app);
        server.add<Label>("Plug")->setCaption("1");
        server.add<Label>("TalkMaster");
        server.add<Label>("HotLine")->setCaption("");
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(serverLink(server).setLinkTopic("PlugT"));
        ASSERT_TRUE(serverLink(server).setLinkMode(1));
    }

    QString app;
    // Declared before client and so destroyed after it: the linked controls go away while their
    // server still exists.
    Form server{"DDEForm"};
    Form client{"Main"};
};

} // namespace

TEST_F(Links, AutomaticLinkFollowsTheServersCaption)
{
    auto* hot = client.add<Label>("HotLink");
    int changes = 0;
    hot->onChange = [&] { ++changes; };
    ControlLink& l = link(*hot);
    l.setLinkTopic(app + "|PlugT");
    ASSERT_TRUE(l.setLinkItem("HotLine"));
    ASSERT_TRUE(l.setLinkMode(1));

    server.get<Label>("HotLine")->setCaption("THEEND");
    ASSERT_TRUE(spinUntil([&] { return hot->caption() == "THEEND"; }));
    // Only a lower bound is checked, so further Change events while the link is set up do not
    // matter.
    EXPECT_GE(changes, 1);
}

TEST_F(Links, ExecuteAnswerIsInTheLinkedLabelWhenExecuteReturns)
{
    // The handler answers through cancel: 0 accepts the command, and 1, as in the second handler
    // below, makes linkExecute fail with number 285.
    serverLink(server).onLinkExecute = [&](const QString& cmd, int& cancel) {
        cancel = 0;
        server.get<Label>("TalkMaster")->setCaption("OK:" + cmd);
    };
    auto* answer = client.add<Label>("Answer");
    ControlLink& l = link(*answer);
    l.setLinkTopic(app + "|PlugT");
    ASSERT_TRUE(l.setLinkItem("TalkMaster"));
    ASSERT_TRUE(l.setLinkMode(1));
    ASSERT_TRUE(l.linkExecute("ACTIVATE"));
    // There is no spinUntil here: the caption set inside the handler must already have reached the
    // client label when linkExecute returns. A caller that reads its answer on the next line
    // depends on this order.
    EXPECT_EQ(answer->caption(), "OK:ACTIVATE");

    serverLink(server).onLinkExecute = [](const QString&, int& cancel) { cancel = 1; };
    dde::Status refused = l.linkExecute("X");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.number(), 285);
}

TEST_F(Links, PokeFromATextBoxSetsTheServersLabelAndRaisesItsChange)
{
    QString seen;
    // The value is captured inside the server label's Change handler, so a poke that set the
    // caption without raising Change would leave seen empty and fail.
    server.get<Label>("TalkMaster")->onChange = [&] { seen = server.get<Label>("TalkMaster")->caption(); };
    auto* box = client.add<TextBox>("Cmd");
    ControlLink& l = link(*box);
    l.setLinkTopic(app + "|PlugT");
    ASSERT_TRUE(l.setLinkItem("TalkMaster"));
    ASSERT_TRUE(l.setLinkMode(2));
    box->setText(QString::fromUtf8("RP7PRINT,Faktura.vqr,DOKUMENT,42,Łódź"));
    ASSERT_TRUE(l.linkPoke());
    EXPECT_EQ(seen, QString::fromUtf8("RP7PRINT,Faktura.vqr,DOKUMENT,42,Łódź"));
    EXPECT_EQ(server.get<Label>("TalkMaster")->caption(), seen);

    // A manual link reads the item on request only.
    server.get<Label>("Plug")->setCaption("2");
    // The item is switched without another setLinkMode call, and the next request already reads
    // the new item: the box goes from the poked text to 2.
    ASSERT_TRUE(l.setLinkItem("Plug"));
    ASSERT_TRUE(l.linkRequest());
    EXPECT_EQ(box->text(), "2");
}

TEST_F(Links, PresenceTestFailsAtOnceWhenNobodyServes)
{
    auto* probe = client.add<Label>("Probe");
    ControlLink& l = link(*probe);
    // The added suffix makes an application name that nothing in this test serves.
    l.setLinkTopic(app + "Brak|PlugT");
    ASSERT_TRUE(l.setLinkItem("Plug"));
    // Started just before the attempt: if it has not expired afterwards, the refusal took less
    // than 1000 ms and did not sit out a longer timeout.
    QDeadlineTimer t(1000);
    dde::Status s = l.setLinkMode(1);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.number(), 282);
    EXPECT_FALSE(t.hasExpired());
    // A refused link leaves the mode at 0, so the control does not look connected.
    EXPECT_EQ(l.linkMode(), 0);

    // Ending the server: the link reports closed.
    auto* hot = client.add<Label>("HotLink");
    bool closed = false;
    link(*hot).onLinkClose = [&] { closed = true; };
    link(*hot).setLinkTopic(app + "|PlugT");
    ASSERT_TRUE(link(*hot).setLinkItem("Plug"));
    ASSERT_TRUE(link(*hot).setLinkMode(1));
    ASSERT_TRUE(serverLink(server).setLinkMode(0));
    EXPECT_TRUE(spinUntil([&] { return closed; }));
}

TEST_F(Links, NotifyLinkToAnotherProcessIsToldAndReadsWithRequest)
{
    // The peer serves under its own name, since the fixture's form already serves the topic PlugT
    // under app.
    const QString peerApp = app + "Peer";
    testsupport::PeerProcess peer;
    peer.setServeEvents(true);
    ASSERT_TRUE(peer.start("dde_peer", {"serve", peerApp, "PlugT", "HotLine=a"}));
    // The READY line must arrive before linking, or setLinkMode could find no server yet. value_or
    // turns a missing line into an empty text, which fails the assertion.
    ASSERT_TRUE(peer.readLine().value_or("").startsWith("READY "));

    auto* hot = client.add<Label>("HotLink");
    bool told = false;
    ControlLink& l = link(*hot);
    l.onLinkNotify = [&] { told = true; };
    l.setLinkTopic(peerApp + "|PlugT");
    ASSERT_TRUE(l.setLinkItem("HotLine"));
    ASSERT_TRUE(l.setLinkMode(3));
    peer.send("set HotLine b");
    ASSERT_TRUE(spinUntil([&] { return told; }));
    EXPECT_EQ(hot->caption(), ""); // notify: the value comes only with a request
    ASSERT_TRUE(l.linkRequest());
    EXPECT_EQ(hot->caption(), "b");

    EXPECT_EQ(peer.finish(), 0);
}
