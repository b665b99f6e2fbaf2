// Speed of a report reading its rows through a PostgreSQL query component: a 100 000-row list
// report (page header, four texts a row, a column footer summing the amounts, "Page n / total"
// over two passes) whose data band walks a "PgQuery" of the dossier connection, against the same
// report walking a user dataset that holds the same rows, read from the same query beforehand.
// Only the preparation of the pages is timed (processor time of this thread, wall time printed
// too), best of the rounds, the two sides alternating. Target: the query within 1.3 times the
// user dataset. The bench fails when the two runs prepare different pages.
//
// Needs the private cluster's variables (scripts/pg-local env DIR).
// Arguments: [rounds, default 3] [rows, default 100000]

#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "kit/KvRptPg.h"
#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportOutputs.h"

#include <QtGui/QGuiApplication>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

const char *const SqlLignesBench =
    "SELECT i AS code, 'Article ' || i AS designation, (i % 97)::float8 AS quantite,\n"
    "       i * 1.5::float8 AS montant FROM generate_series(1, :n::int) i";
const QString ChampsBench[] = {QStringLiteral("code"), QStringLiteral("designation"),
                               QStringLiteral("quantite"), QStringLiteral("montant")};

void RapportListeBench(TRptReport &r, const QString &ADataSet) {
    TRptBuilder b(r);
    b.Name(QStringLiteral("Liste"));
    TRptPageBuilder p = b.Page(QStringLiteral("Page1"));
    const QString ds = QStringLiteral("<%1.\"%2\">").arg(ADataSet);
    const double gauche[] = {0, 25, 110, 150}, largeur[] = {25, 85, 40, 40};
    TRptBandBuilder h = p.Band(RptKind::PageHeader, QStringLiteral("Entete"), 5);
    TRptBandBuilder m = p.Band(RptKind::MasterData, QStringLiteral("Lignes"), 5).DataSet(ADataSet);
    for (int i = 0; i < 4; ++i) {
        h.Text(QStringLiteral("T%1").arg(i), ChampsBench[i]).At(gauche[i], 0, largeur[i], 4);
        TRptObjectBuilder t =
            m.Text(QStringLiteral("C%1").arg(i), QLatin1Char('[') + ds.arg(ChampsBench[i]) + QLatin1Char(']'))
                .At(gauche[i], 0, largeur[i], 4);
        if (i >= 2)
            t.Format(QStringLiteral("0.00")).Align(Qt::AlignRight);
    }
    p.Band(RptKind::ColumnFooter, QStringLiteral("PiedColonne"), 5)
        .Text(QStringLiteral("Somme"), QStringLiteral("[SUM(%1)]").arg(ds.arg(ChampsBench[3])))
        .At(150, 0, 40, 4)
        .Format(QStringLiteral("0.00"));
    p.Band(RptKind::PageFooter, QStringLiteral("PiedPage"), 5)
        .Text(QStringLiteral("NumPage"), QStringLiteral("Page [Page] / [TotalPages]"))
        .At(0, 0, 40, 4);
}

// The rows of the query, held in memory.
struct TLignesMemoire : TRptUserDataSet {
    std::vector<std::array<QVariant, 4>> Lignes;
    size_t At = 0;
    TLignesMemoire() {
        FieldNames = {ChampsBench[0], ChampsBench[1], ChampsBench[2], ChampsBench[3]};
        OnFirst = [this] { At = 0; };
        OnNext = [this] { ++At; };
        OnCheckEOF = [this] { return At >= Lignes.size(); };
        OnGetValue = [this](const QString &f) -> QVariant {
            for (int i = 0; i < 4; ++i)
                if (f.compare(ChampsBench[i], Qt::CaseInsensitive) == 0)
                    return Lignes[At][size_t(i)];
            return {};
        };
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const int count = args.size() > 2 ? std::max(1, args[2].toInt()) : 100000;
    if (qEnvironmentVariableIsEmpty("VELMOR_PGPORT")) {
        std::fprintf(stderr, "the private cluster's variables are not set (scripts/pg-local env DIR)\n");
        return 2;
    }
    auto db = Connect(QStringLiteral("postgres"));
    TRptPgComposants pg;
    pg.SetDefaultDatabase(db.get());

    TLignesMemoire memoire;
    {
        auto q = TKvPgSql::CreateRead(db.get(), QString::fromLatin1(SqlLignesBench));
        q->ParamByName(QStringLiteral("n"))->SetAsInteger(count);
        q->Execute();
        for (; !q->Eof(); q->Next())
            memoire.Lignes.push_back({q->AsInt32(0), q->AsString(1), q->AsDouble(2), q->AsDouble(3)});
    }

    Timing tRequete, tMemoire;
    QByteArray csvRequete, csvMemoire;
    size_t pages = 0;
    auto requete = [&] {
        TRptReport r;
        RapportListeBench(r, QStringLiteral("Requete"));
        TRptObject &q = RptAjouterRequetePg(r.AddDataPage(QStringLiteral("Donnees")),
                                            QStringLiteral("Requete"), QString::fromLatin1(SqlLignesBench));
        TRptReport::AddParam(q, {QStringLiteral("n"), QString::number(count), QStringLiteral("Integer")});
        TRptEngine e(r);
        Chronometrer(tRequete, [&] { e.PrepareReport(); });
        csvRequete = RptCsvBytes(e.Prepared());
        pages = e.Prepared().size();
        return true;
    };
    auto utilisateur = [&] {
        TRptReport r;
        RapportListeBench(r, QStringLiteral("Requete"));
        TRptEngine e(r);
        e.AddDataSet(QStringLiteral("Requete"), &memoire);
        Chronometrer(tMemoire, [&] { e.PrepareReport(); });
        csvMemoire = RptCsvBytes(e.Prepared());
        return true;
    };
    EnAlternance(rounds, requete, utilisateur);
    if (csvRequete.isEmpty() || csvRequete != csvMemoire) {
        std::fprintf(stderr, "the two reports prepared different pages (%lld and %lld bytes of CSV)\n",
                     (long long)csvRequete.size(), (long long)csvMemoire.size());
        return 1;
    }
    const double ratio = tRequete.cpu / std::max(tMemoire.cpu, 1e-6);
    std::printf("report on a user dataset: %d rows, %zu pages prepared in %.0f ms cpu (%.0f wall)\n", count,
                pages, tMemoire.cpu, tMemoire.wall);
    std::printf("same report on a PgQuery: %.0f ms cpu (%.0f wall); ratio %.2f (target <= 1.3)\n",
                tRequete.cpu, tRequete.wall, ratio);
    const bool ok = ratio <= 1.3;
    if (!ok)
        std::printf("target missed (query within 1.3 times the user dataset)\n");
    return ok ? 0 : 1;
}
