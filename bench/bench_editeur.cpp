// Speed of saving an article document through its editor: a new invoice of 1,000 lines typed in the
// editor window (TFoKvDocArt), saved in its one transaction (number, header, lines, version, and
// whatever the server does for a saved line), against what the same 1,000 line rows cost written
// through raw libpq in one multi-row INSERT, in the same run:
// - into V_LISTFACTURE_COMPLETE, the lines' view (its per-row trigger included): the target, the
//   editor's save within 2 times that;
// - straight into LISTFACTURE, where the editor writes its new lines in one statement too: the
//   physical limit, printed beside with its ratio.
// Each copy gets its own header first, off the clock (a line belongs to a document).
// The clock covers the save alone (SauverFiche, from the click to the committed transaction): the
// typing of the lines (InsertOrUpdateArt, one per line) happens before it starts. Each round
// alternates which side runs first; times are the best of the same number of rounds for each
// side, in wall time (processor time of this thread printed beside). The bench fails when the
// saved lines and the inserted ones differ (row count or any written cell).
//
// Arguments: [rounds, default 5]. The cluster: scripts/pg-local env DIR.

#include "bench/BenchFactures.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "tests/support/PgTest.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLignes = 1000;

std::string ConnString(const QString &db) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 client_encoding=UTF8")
        .arg(qEnvironmentVariable("VELMOR_PGHOST", QStringLiteral("127.0.0.1")),
             qEnvironmentVariable("VELMOR_PGPORT", QStringLiteral("5432")),
             qEnvironmentVariable("VELMOR_PGUSER", QStringLiteral("postgres")), db)
        .toStdString();
}

// One exercise, one store, one sales-invoice category and one article a line.
void Remplir(TKvPgDataBase &db) {
    db.ExecuteDirect(QStringLiteral(
        "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
        "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', "
        "true, "
        "false);"
        "insert into magazin (id, nom) values ('00000000-0000-7000-8001-000000000001', 'Central');"
        "insert into catfacture (id, categorie, typex) values "
        "('00000000-0000-7000-8003-000000000001', 'Facture de vente', 1);"
        "insert into catarticle (id, categorie, typex) values ('00000000-0000-7000-8002-000000000001', "
        "'Revente', 1);"));
    db.ExecuteDirect(
        QStringLiteral("insert into article (codecat_id, typex, codearticle, designation, tvavente, "
                       "puaref) select '00000000-0000-7000-8002-000000000001', 1, 'B' || g, "
                       "'Article ' || g, 19, 100 + g from generate_series(1, %1) g;"
                       "analyze article;")
            .arg(kLignes));
}

QString Litteral(PGconn *c, const QString &v) {
    const QByteArray u = v.toUtf8();
    char *e = PQescapeLiteral(c, u.constData(), size_t(u.size()));
    const QString r = QString::fromUtf8(e);
    PQfreemem(e);
    return r;
}

// The columns the editor wrote in the lines of document ADoc (those not null in one of them), the
// generated ones left out.
QStringList ColonnesEcrites(const TGUID &ADoc) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select * from v_listfacture_complete where codefact_id = :d order by nordre"), true);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(ADoc);
    q->Execute();
    QStringList colonnes;
    for (int c = 0; c < q->FieldCount(); ++c) {
        const QString nom = q->FieldInfo(c).FieldName;
        if (nom == QLatin1String("id") || nom == QLatin1String("datecreation") ||
            nom == QLatin1String("datemodif") || nom == QLatin1String("datesuppression"))
            continue;
        bool renseigne = false;
        for (int r = 0; r < q->RecordCount() && !renseigne; ++r)
            renseigne = !q->IsNull(r, c);
        if (renseigne)
            colonnes << nom;
    }
    return colonnes;
}

// The multi-row INSERT of the lines of document ASource as new lines of document ACible into
// ATable: the columns AColonnes, every value as the server gave it. Straight into the table, the
// creation date the view's trigger writes is written too.
QByteArray InsertionBrute(PGconn *raw, const QStringList &AColonnes, const TGUID &ASource,
                          const TGUID &ACible, bool ATable) {
    auto q = TKvPgSql::CreateRead(QStringLiteral("select %1 from v_listfacture_complete where codefact_id = "
                                                 ":d order by nordre")
                                      .arg(AColonnes.join(QLatin1Char(','))),
                                  true);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(ASource);
    q->Execute();
    QStringList lignes;
    for (int r = 0; r < q->RecordCount(); ++r) {
        QStringList v;
        for (int c = 0; c < q->FieldCount(); ++c) {
            if (q->FieldInfo(c).FieldName == QLatin1String("codefact_id"))
                v << QLatin1Char('\'') + GuidToText(ACible) + QLatin1Char('\'');
            else
                v << (q->IsNull(r, c) ? QStringLiteral("NULL") : Litteral(raw, q->AsString(c, r)));
        }
        if (ATable)
            v << QStringLiteral("now()");
        lignes << QLatin1Char('(') + v.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return (QStringLiteral("insert into %1 (")
                .arg(ATable ? QStringLiteral("listfacture") : QStringLiteral("v_listfacture_complete")) +
            AColonnes.join(QLatin1Char(',')) + (ATable ? QStringLiteral(",datecreation") : QString()) +
            QStringLiteral(") values ") + lignes.join(QLatin1Char(',')))
        .toUtf8();
}

// A header for the copy ACible of document ASource: its category, exercise and date, a number of
// its own; false (with the server's message) when it could not be written.
bool EnteteCopie(PGconn *raw, const TGUID &ASource, const TGUID &ACible) {
    const QByteArray sql =
        QStringLiteral(
            "insert into facture (id, typex, codecat_id, codeperiode_id, mag_id, numfact, datefact) "
            "select '%1', typex, codecat_id, codeperiode_id, mag_id, 'COPIE-%1', datefact "
            "from facture where id = '%2'")
            .arg(GuidToText(ACible), GuidToText(ASource))
            .toUtf8();
    PGresult *res = PQexec(raw, sql.constData());
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK && QByteArray(PQcmdTuples(res)).toInt() == 1;
    if (!ok)
        std::fprintf(stderr, "copy header: %s\n", PQresultErrorMessage(res));
    PQclear(res);
    return ok;
}

// Runs one INSERT; false (with the server's message) unless it wrote kLignes rows.
bool Inserer(PGconn *raw, const QByteArray &AInsertion, Timing &ATemps) {
    bool ok = false;
    Chronometrer(ATemps, [&] {
        PGresult *res = PQexec(raw, AInsertion.constData());
        ok = PQresultStatus(res) == PGRES_COMMAND_OK && QByteArray(PQcmdTuples(res)).toInt() == kLignes;
        if (!ok)
            std::fprintf(stderr, "raw insert: %s\n", PQresultErrorMessage(res));
        PQclear(res);
    });
    return ok;
}

// The lines of ADoc and of AAutre hold the same cells, row for row (AColonnes but the document).
bool MemesLignes(const QStringList &AColonnes, const TGUID &ADoc, const TGUID &AAutre) {
    QStringList cols = AColonnes;
    cols.removeAll(QStringLiteral("codefact_id"));
    const QString liste = cols.join(QLatin1Char(','));
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select (select count(*) from v_listfacture_complete where codefact_id = :a), "
                       "(select count(*) from v_listfacture_complete where codefact_id = :b), "
                       "(select count(*) from ((select %1 from v_listfacture_complete where codefact_id = :a "
                       "except all select %1 from v_listfacture_complete where codefact_id = :b) union all "
                       "(select %1 from v_listfacture_complete where codefact_id = :b except all select %1 "
                       "from v_listfacture_complete where codefact_id = :a)) d)")
            .arg(liste),
        true);
    q->ParamByName(QStringLiteral("a"))->SetAsGuid(ADoc);
    q->ParamByName(QStringLiteral("b"))->SetAsGuid(AAutre);
    q->Execute();
    const int64_t na = q->AsInt64(0), nb = q->AsInt64(1), ecarts = q->AsInt64(2);
    if (na == kLignes && nb == kLignes && ecarts == 0)
        return true;
    std::fprintf(stderr,
                 "the saved and inserted lines differ: %lld and %lld rows (%d expected), %lld rows apart\n",
                 (long long)na, (long long)nb, kLignes, (long long)ecarts);
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a measure, not a window to look at
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_editeur"));
    int code = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        Remplir(*db);
        const TGUID periode = TextToGuid(QStringLiteral("00000000-0000-7000-8000-000000002026"));
        const TGUID cat = TextToGuid(QStringLiteral("00000000-0000-7000-8003-000000000001"));
        const TGUID mag = TextToGuid(QStringLiteral("00000000-0000-7000-8001-000000000001"));
        // The invoice sells what no store holds: the user may, so the save is not stopped.
        TSessionFactures session(*db, periode, true);
        std::vector<TGUID> articles;
        {
            auto a =
                TKvPgSql::CreateRead(QStringLiteral("select id from article order by codearticle"), true);
            a->Execute();
            for (; !a->Eof(); a->Next())
                articles.push_back(a->AsUuid(0));
        }

        PGconn *raw = PQconnectdb(ConnString(base).c_str());
        if (PQstatus(raw) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(raw));
            return 1;
        }
        Timing editeur, vue, table;
        // One save through the editor; false when it was refused.
        auto sauver = [&](TGUID &ADoc) {
            TFactureSaisie f = SaisirFacture(cat, periode, mag, articles);
            return SauverFacture(f, editeur, ADoc);
        };
        // The same rows written the least costly ways, for two other headers, from the lines of a
        // saved document; false when they differ from it.
        QStringList colonnes;
        auto inserer = [&](const TGUID &ASource, Timing &AVue, Timing &ATable) {
            if (colonnes.isEmpty())
                colonnes = ColonnesEcrites(ASource);
            const TGUID parVue = TGUID::New(), parTable = TGUID::New();
            // Each copy has its own header (the lines' key to their document), written off the clock.
            for (const TGUID &entete : {parVue, parTable})
                if (!EnteteCopie(raw, ASource, entete))
                    return false;
            const QByteArray a = InsertionBrute(raw, colonnes, ASource, parVue, false);
            const QByteArray b = InsertionBrute(raw, colonnes, ASource, parTable, true);
            return Inserer(raw, a, AVue) && Inserer(raw, b, ATable) &&
                   MemesLignes(colonnes, ASource, parVue) && MemesLignes(colonnes, ASource, parTable);
        };
        // The editor starts the even rounds, the raw inserts (of the previous round's lines) the odd.
        TGUID doc;
        for (int r = 0; r < rounds; ++r) {
            const bool ok = r % 2 == 0 ? sauver(doc) && inserer(doc, vue, table)
                                       : inserer(doc, vue, table) && sauver(doc);
            if (!ok) {
                PQfinish(raw);
                return 1;
            }
        }
        Timing horsCompte; // the last save's lines checked too, off the clock
        if (rounds % 2 == 0 && !inserer(doc, horsCompte, horsCompte)) {
            PQfinish(raw);
            return 1;
        }
        PQfinish(raw);
        const double ratio = editeur.wall / vue.wall;
        std::printf(
            "new invoice of %d lines, the save alone timed (the lines typed before), best of %d rounds:\n",
            kLignes, rounds);
        std::printf("  raw INSERT straight into listfacture   %9.1f ms (%.1f cpu)\n", table.wall, table.cpu);
        std::printf("  raw INSERT through the view            %9.1f ms (%.1f cpu)\n", vue.wall, vue.cpu);
        std::printf("  editor save (one transaction)          %9.1f ms (%.1f cpu)\n", editeur.wall,
                    editeur.cpu);
        std::printf("  ratio editor / table                   %9.3f   (the physical limit)\n",
                    editeur.wall / table.wall);
        std::printf("  ratio editor / view                    %9.3f   (target <= 2: %s)\n", ratio,
                    ratio <= 2 ? "met" : "MISSED");
        code = ratio <= 2 ? 0 : 1;
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}
