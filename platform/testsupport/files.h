#pragma once
// A file of a test read or written whole.

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A report definition file as the report library writes its start and the report lists read
// it: the head, the description, the globals section with its five numbers, the title and the
// word of flags (class << 24 | the programs' bits). False when it cannot be written.
inline bool writeReportStub(const QString& path, const QByteArray& title, std::int32_t flags)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    auto text = [&](const QByteArray& b) {
        out << std::int32_t(b.size());
        out.writeRawData(b.constData(), int(b.size()));
    };
    text("VQR");
    text("opis");
    text("#GLOBALS#");
    for (int i = 0; i < 5; ++i) out << std::int32_t(i);
    text(title);
    out << flags;
    return out.status() == QDataStream::Ok;
}
