/*
 * Dates the two copies of a stored model, decides which one is newer, and turns their bytes into
 * text. Dates travel as local day counts and are compared in whole milliseconds.
 */
#include "reports/StockageFichierBlob.h"

#include "data/KvFileUtils.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <cmath>

bool LireDateFichier(const QString &AFileName, TDateTime &ADate) {
    ADate = 0;
    if (AFileName.isEmpty())
        return false;
    const QFileInfo fi(AFileName);
    // A folder of that name counts as a missing file.
    if (!fi.exists() || !fi.isFile())
        return false;
    ADate = DateTime::FromQDateTime(fi.lastModified());
    return true;
}

double DateTimeLocalToEpoch(TDateTime ADate) {
    return double(DateTime::ToQDateTime(ADate).toMSecsSinceEpoch()) / 1000.0;
}

TDateTime EpochToDateTimeLocal(double ASeconds) {
    // Rounds to the nearest millisecond, since truncating a product such as 1999.9999 would lose
    // one.
    return DateTime::FromQDateTime(QDateTime::fromMSecsSinceEpoch(std::llround(ASeconds * 1000.0)));
}

TFileStreamCoexist FileStreamCoexist(bool AFileExists, bool ABlobExists, TDateTime AFileDate,
                                     TDateTime ABlobDate) {
    if (!AFileExists)
        return ABlobExists ? FSC_BLOB : FSC_ALLNOT;
    if (!ABlobExists)
        return FSC_FILE;
    // In whole milliseconds, so that exactly one second is not lost to the rounding of days.
    const long long ecart = std::llround((AFileDate - ABlobDate) * DateTime::MsPerDay);
    // A file 1000 ms newer still gives FSC_BOTH, while 1001 ms gives FSC_FILENEWER.
    if (std::llabs(ecart) <= 1000)
        return FSC_BOTH;
    return ecart < 0 ? FSC_BLOBNEWER : FSC_FILENEWER;
}

QString DecoderTexte(const QByteArray &ABytes) {
    if (ABytes.isEmpty())
        return QString();
    auto avec = [&](QStringConverter::Encoding AEnc, qsizetype ASauter) {
        QStringDecoder dec(AEnc, QStringConverter::Flag::Stateless);
        return QString(dec.decode(QByteArrayView(ABytes).sliced(ASauter)));
    };
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return avec(QStringConverter::Utf8, 3);
    if (ABytes.startsWith("\xFF\xFE"))
        return avec(QStringConverter::Utf16LE, 2);
    if (ABytes.startsWith("\xFE\xFF"))
        return avec(QStringConverter::Utf16BE, 2);
    // Stateless makes a sequence cut off at the end count as an error too. A lone final byte E9
    // thus falls through to Windows-1252 and reads as é, while plain ASCII is settled here.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString texte = utf8.decode(ABytes);
    if (!utf8.hasError())
        return texte;
    return DecodeWindows1252(ABytes);
}
