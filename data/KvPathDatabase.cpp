#include "data/KvPathDatabase.h"

#include "data/KvPgDataBase.h"

const QString LigneLectureSeule = QStringLiteral("options=-c default_transaction_read_only=on");

bool TPathDatabase::FIsDbPathLocal() const {
    return Fcomputer.isEmpty() || Fcomputer == QLatin1String("localhost") ||
           Fcomputer == QLatin1String("127.0.0.1");
}

TPathDatabase GetPathDatabase(const QString &aUrlConnection) {
    TPathDatabase r;
    QString s = aUrlConnection.trimmed();
    const QString upper = s.toUpper();
    if (upper.startsWith(QLatin1String("POSTGRESQL://")))
        s.remove(0, 13);
    else if (upper.startsWith(QLatin1String("POSTGRES://")))
        s.remove(0, 11);

    if (const int q = s.indexOf(QLatin1Char('?')); q >= 0) {
        r.FParams = s.mid(q + 1);
        s = s.left(q);
    }
    if (const int slash = s.indexOf(QLatin1Char('/')); slash >= 0) {
        r.FDatabaseName = s.mid(slash + 1);
        s = s.left(slash);
    } else if (!s.isEmpty() && !s.contains(QLatin1Char(':')) && !s.contains(QLatin1Char('@')) &&
               !s.contains(QLatin1Char('.')) &&
               s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        r.FDatabaseName = s;
        s = QStringLiteral("127.0.0.1");
    }
    if (const int at = s.indexOf(QLatin1Char('@')); at >= 0) {
        const QString user = s.left(at);
        s = s.mid(at + 1);
        if (const int colon = user.indexOf(QLatin1Char(':')); colon >= 0) {
            r.FUserName = user.left(colon);
            r.FPassword = user.mid(colon + 1);
        } else {
            r.FUserName = user;
        }
    }
    QString port;
    if (s.startsWith(QLatin1Char('['))) {
        if (const int close = s.indexOf(QLatin1Char(']')); close >= 0) {
            r.Fcomputer = s.mid(1, close - 1);
            const QString rest = s.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                port = rest.mid(1);
        }
    } else if (const int colon = s.indexOf(QLatin1Char(':')); colon >= 0) {
        r.Fcomputer = s.left(colon);
        port = s.mid(colon + 1);
    } else {
        r.Fcomputer = s;
    }
    if (!port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (ok)
            r.FPort = p;
    }
    if (r.Fcomputer.isEmpty())
        r.Fcomputer = QStringLiteral("localhost");
    return r;
}

void AppliquerCheminBase(TKvPgDataBase *aDB, const TPathDatabase &path, bool doconnect, bool readonly) {
    aDB->SetConnected(false);
    aDB->SetHost(path.Fcomputer);
    aDB->SetPort(path.FPort);
    aDB->SetDatabaseName(path.FDatabaseName);
    QStringList lines;
    for (const QString &part : path.FParams.split(QLatin1Char('&')))
        if (!part.isEmpty())
            lines << part;
    if (readonly)
        lines << LigneLectureSeule;
    aDB->SetParametres(lines);
    if (doconnect)
        aDB->SetConnected(true);
}

QString CheminDossierParam(const QString &AHost, int32_t APort, const QString &ADatabase) {
    QString host = AHost.trimmed();
    if (host.isEmpty() || host == QLatin1String("127.0.0.1") ||
        host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    const int32_t port = APort > 0 ? APort : 5432;
    return host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + ADatabase.trimmed();
}
