#include "shared/ComDataPacket.h"

#include <QBuffer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A null chunk stands for a pause longer than the quiet interval.
const QByteArray Pause;

struct PacketCase {
    const char* name;
    QString start, stop;
    QList<QByteArray> chunks;
    QStringList expected;
    int maxBuffer = 1024;
};

void PrintTo(const PacketCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList run(const PacketCase& c) {
    ComDataPacket p;
    p.setQuietInterval(20);
    p.setMaxBufferSize(c.maxBuffer);
    p.setStartString(c.start);
    p.setStopString(c.stop);
    QStringList got;
    QObject::connect(&p, &ComDataPacket::packet, [&](const QString& s) { got << s; });
    for (const QByteArray& chunk : c.chunks) {
        if (chunk.isNull())
            QTest::qWait(120);
        else
            p.handleData(chunk);
    }
    QTest::qWait(c.stop.isEmpty() ? 120 : 0);
    return got;
}

class PacketCutting : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketCutting, CutsCodesOutOfTheStream) {
    const PacketCase& c = GetParam();
    EXPECT_EQ(run(c), c.expected) << c.name;
}

const QString STX = QStringLiteral("\x02"), ETX = QStringLiteral("\x03");

INSTANTIATE_TEST_SUITE_P(
    Table, PacketCutting,
    ::testing::Values(
        PacketCase{"stx_etx",
                   STX,
                   ETX,
                   {"\x02"
                    "123\x03"},
                   {"123"}},
        PacketCase{"codes_split_across_reads",
                   STX,
                   ETX,
                   {"\x02"
                    "12",
                    "3\x03\x02"
                    "4",
                    "56\x03"},
                   {"123", "456"}},
        PacketCase{"noise_before_start_dropped",
                   STX,
                   ETX,
                   {"garbage\r\n\x02"
                    "789\x03trailing"},
                   {"789"}},
        PacketCase{"no_start_text_cr_stop", "", "\r", {"111\r222\r", "33", "3\r"}, {"111", "222", "333"}},
        PacketCase{"multichar_texts_split", "<<", ">>", {"xx<", "<AB>", ">", "<<C", "D>>"}, {"AB", "CD"}},
        PacketCase{"start_inside_unfinished_code_restarts",
                   STX,
                   ETX,
                   {"\x02"
                    "12\x02"
                    "34\x03"},
                   {"34"}},
        PacketCase{"non_ascii_bytes_one_char_each",
                   STX,
                   ETX,
                   {"\x02\xe9\xff"
                    "1\x03"},
                   {QString::fromLatin1("\xe9\xff"
                                        "1")}},
        PacketCase{"non_latin1_delimiter_text",
                   QString::fromUtf8("é"),
                   ETX,
                   {"\xe9"
                    "42\x03"},
                   {"42"}},
        PacketCase{"empty_code_not_reported",
                   STX,
                   ETX,
                   {"\x02\x03\x02"
                    "5\x03"},
                   {"5"}},
        PacketCase{"oversized_code_dropped_until_next_start",
                   STX,
                   ETX,
                   {"\x02"
                    "123456789012",
                    "345\x03",
                    "\x02"
                    "77\x03"},
                   {"77"},
                   8},
        PacketCase{"oversized_code_without_start_skips_to_stop",
                   "",
                   "\r",
                   {"0123456789abc", "def\r99\r"},
                   {"99"},
                   8},
        PacketCase{"oversized_code_with_its_stop_in_one_read_dropped",
                   STX,
                   ETX,
                   {"\x02"
                    "123456789\x03\x02"
                    "12345678\x03"},
                   {"12345678"},
                   8},
        PacketCase{"oversized_code_without_start_with_its_stop_in_one_read_dropped",
                   "",
                   "\r",
                   {"0123456789\r99\r"},
                   {"99"},
                   8},
        PacketCase{
            "oversized_code_ended_by_next_start_dropped", "#", "", {"#0123456789#12", Pause}, {"12"}, 8},
        PacketCase{
            "no_stop_text_quiet_line_ends_code", "", "", {"12", "34", Pause, "56", Pause}, {"1234", "56"}},
        PacketCase{"start_only_next_start_ends_code", "#", "", {"junk#12#3", "4", Pause}, {"12", "34"}},
        PacketCase{"start_only_noise_before_start", "#", "", {"junk", Pause, "#77", Pause}, {"77"}}),
    [](const ::testing::TestParamInfo<PacketCase>& i) { return std::string(i.param.name); });

TEST(ComDataPacket, HugeStreamWithoutStopTextStaysBounded) {
    for (const QString& start : {QString(), STX}) {
        ComDataPacket p;
        p.setMaxBufferSize(256);
        p.setStartString(start);
        p.setStopString(ETX);
        QStringList got;
        QObject::connect(&p, &ComDataPacket::packet, [&](const QString& s) { got << s; });
        const QByteArray chunk(4096, 'A');
        p.handleData("\x02");
        for (int i = 0; i < 2500; ++i) { // 10 MB
            p.handleData(chunk);
            ASSERT_LE(p.pendingBytes(), 256 + 4096);
        }
        EXPECT_TRUE(got.isEmpty());
        // Without a start text the next stop ends the noise, with one the next start begins a code.
        p.handleData(start.isEmpty() ? "AAAA\x03OK\x03" : "\x02OK\x03");
        EXPECT_EQ(got, QStringList{"OK"}) << "start " << start.size();
        EXPECT_EQ(p.pendingBytes(), 0);
    }
}

TEST(ComDataPacket, CodesArrivingDuringAHandlerWaitForIt) {
    ComDataPacket p;
    p.setStartString(QString());
    p.setStopString(QStringLiteral("\r"));
    QStringList got;
    int depth = 0, maxDepth = 0;
    QObject::connect(&p, &ComDataPacket::packet, [&](const QString& s) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        got << s;
        if (s == "A") {
            // A message box: a nested loop during which the reader keeps sending.
            QEventLoop loop;
            QTimer::singleShot(10, [&] { p.handleData("B\rC"); });
            QTimer::singleShot(20, [&] { p.handleData("\r"); });
            QTimer::singleShot(40, &loop, &QEventLoop::quit);
            loop.exec();
            EXPECT_EQ(got, QStringList{"A"});
        }
        --depth;
    });
    p.handleData("A\r");
    EXPECT_EQ(got, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(maxDepth, 1);
}

TEST(ComDataPacket, HandlerMayDeleteThePacket) {
    auto* p = new ComDataPacket;
    p->setStopString(QStringLiteral("\r"));
    QStringList got;
    QObject::connect(p, &ComDataPacket::packet, [&](const QString& s) {
        got << s;
        delete p;
    });
    p->handleData("1\r2\r");
    EXPECT_EQ(got, QStringList{"1"});
}

TEST(ComDataPacket, ReadsFromAnyDevice) {
    QBuffer dev;
    dev.open(QIODevice::ReadWrite);
    ComDataPacket p;
    p.setStartString(STX);
    p.setStopString(ETX);
    p.setDevice(&dev);
    QStringList got;
    QObject::connect(&p, &ComDataPacket::packet, [&](const QString& s) { got << s; });
    dev.write("\x02"
              "55\x03");
    dev.seek(0);
    emit dev.readyRead();
    EXPECT_EQ(got, QStringList{"55"});
}

TEST(ComDataPacket, ChangingATextDropsTheUnfinishedCode) {
    ComDataPacket p;
    p.setStopString(QStringLiteral("\r"));
    QStringList got;
    QObject::connect(&p, &ComDataPacket::packet, [&](const QString& s) { got << s; });
    p.handleData("12");
    p.setStartString(QStringLiteral("#"));
    p.handleData("3\r#45\r");
    EXPECT_EQ(got, QStringList{"45"});
}
} // namespace
