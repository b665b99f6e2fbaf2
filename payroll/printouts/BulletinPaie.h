#pragma once
// The pay slip printout: one page (or more) per computed slip with the employer and employee
// blocks, the table of pay lines, the totals, the payment state and the year-to-date figures,
// read in one call of paie_bulletin and shown in the report preview.

#include "platform/Guid.h"
#include "platform/report/ReportEngine.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

class QWidget;
class TKvPgSql;
class TRptReport;

// The PostgreSQL array literal of ids, bound as text and cast to uuid[] in the SQL text: "{",
// each id in lower case without braces, separated by ",", "}"; "{}" for none.
QString GuidsEnTableauPg(const QList<TGUID> &AIds);

class TBulletinPaie {
public:
    // Runs the query and builds the report; raises when the slips have no computed line, and
    // passes the database's errors up.
    explicit TBulletinPaie(const QList<TGUID> &AIds);
    ~TBulletinPaie();
    TBulletinPaie(const TBulletinPaie &) = delete;
    TBulletinPaie &operator=(const TBulletinPaie &) = delete;

    // The fields the data source "Bulletin" declares, in order.
    static const QStringList &Champs();

    // The data source's value of a field on a record (null outside the rows).
    QVariant Valeur(const QString &AField, int ARecord) const;
    // Lays the pages out afresh.
    TRptPreparedPages Preparer();
    // Shows the report in the preview, modal.
    void Afficher(QWidget *AOwner = nullptr);
    TRptReport &Report() { return *FReport; }
    int RecordCount() const;

private:
    void Construire();

    std::unique_ptr<TKvPgSql> FPg;
    std::unique_ptr<TRptReport> FReport;
    TRptUserDataSet FData;
    int FRecord = 0;
};

// Prints the slips: nothing for an empty list; otherwise builds, shows and frees the printout.
// Exceptions pass to the caller, which shows their message.
void ImprimerBulletins(const QList<TGUID> &AIds, QWidget *AOwner = nullptr);
