// Fuzz target of the import file readers: any bytes as an exchange or WSIP file through the
// four entries the program uses (the listing test, the list columns, the exchange file's
// header, blocks, payment and goods lines, the WSIP header, payment and lines). The first
// byte picks the entry; the readers must end within the file, whatever it holds.

#include "programs/Import/readers.h"

#include "data/BQ_FMT.h"
#include "ui/MV_IBOX.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void init()
{
    static bool done = false;
    if (done) return;
    done = true;
    static int argc = 1;
    static char name[] = "import_readers_fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    fm4initFormats();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    init();
    if (size == 0) return 0;
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    im_OpenBytes(file);
    // Every read takes at least one byte or ends the file: more reads than bytes is a hang.
    const int limit = int(file.size()) + 4;
    switch (data[0] % 4) {
        case 0: (void)im_IsListed(); break;
        case 1: (void)im_ListInfoOfOpen(); break;
        case 2: {
            QString version, number, date, kindText, payDate;
            std::int16_t kind = 0, form = 0;
            std::int32_t id = 0;
            im_ReadField();
            im_TgmxHeader(version, kind, number, date);
            im_ReadParty();
            im_ReadParty();
            im_TgmxKindAndId(kindText, id);
            im_TgmxPayment(payDate, form);
            for (int n = 0;; ++n) {
                if (n > limit) std::abort();
                ImpItem item;
                bool atEnd = false;
                if (im_TgmxItem(item, atEnd) != 0 || atEnd) break;
            }
            break;
        }
        default: {
            std::int16_t kind = 0, form = 0;
            QString number, date, payDate;
            im_ReadField();
            im_WsipHeader(kind, number, date);
            im_WsipPayment(fm4dateFromText(date), payDate, form);
            im_Rewind();
            for (int n = 0;; ++n) {
                if (n > limit) std::abort();
                ImpItem item;
                bool atEnd = false;
                if (im_WsipItem(item, atEnd) != 0 || atEnd) break;
            }
        }
    }
    ib7seam::clearBoxes();
    im_CloseFile();
    return 0;
}
