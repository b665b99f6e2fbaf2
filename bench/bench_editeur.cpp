// Speed of saving an article document through its editor: a new invoice of 1,000 lines typed in the
// editor window (TFoKvDocArt), saved in its one transaction (number, header, lines, version),
// against the least the same lines cost: one multi-row INSERT of the same 1,000 line rows into
// V_LISTFACTURE_COMPLETE through raw libpq, in the same run. Target: the editor's save within
// 2 times that. Times are the best of the rounds, in wall time (processor time of this thread
// printed beside); the lines are typed before the clock starts.
//
// Arguments: [rounds, default 5]. The cluster: scripts/pg-local env DIR.

#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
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

// The multi-row INSERT of the lines of document ASource as new lines of document ACible: the
// columns the editor wrote (those not null in its lines), every value as the server gave it.
QByteArray InsertionBrute(TKvPgDataBase &db, PGconn *raw, const TGUID &ASource, const TGUID &ACible) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select * from v_listfacture_complete where codefact_id = :d order by nordre"), true);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(ASource);
    q->Execute();
    (void)db;
    QStringList colonnes;
    std::vector<int> index;
    for (int c = 0; c < q->FieldCount(); ++c) {
        const QString nom = q->FieldInfo(c).FieldName;
        if (nom == QLatin1String("id") || nom == QLatin1String("datecreation") ||
            nom == QLatin1String("datemodif") || nom == QLatin1String("datesuppression"))
            continue;
        bool renseigne = false;
        for (int r = 0; r < q->RecordCount() && !renseigne; ++r)
            renseigne = !q->IsNull(r, c);
        if (renseigne) {
            colonnes << nom;
            index.push_back(c);
        }
    }
    QStringList lignes;
    for (int r = 0; r < q->RecordCount(); ++r) {
        QStringList v;
        for (int c : index) {
            if (q->FieldInfo(c).FieldName == QLatin1String("codefact_id"))
                v << QLatin1Char('\'') + GuidToText(ACible) + QLatin1Char('\'');
            else
                v << (q->IsNull(r, c) ? QStringLiteral("NULL") : Litteral(raw, q->AsString(c, r)));
        }
        lignes << QLatin1Char('(') + v.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return (QStringLiteral("insert into v_listfacture_complete (") + colonnes.join(QLatin1Char(',')) +
            QStringLiteral(") values ") + lignes.join(QLatin1Char(',')))
        .toUtf8();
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
        auto db = Connect(base);
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        Remplir(*db);
        GetRegistry()->LoadFromDatabase();
        const TGUID periode = TextToGuid(QStringLiteral("00000000-0000-7000-8000-000000002026"));
        const TGUID cat = TextToGuid(QStringLiteral("00000000-0000-7000-8003-000000000001"));
        const TGUID mag = TextToGuid(QStringLiteral("00000000-0000-7000-8001-000000000001"));
        InfoUserDossier()->SetIDUser(TGUID::New());
        // The invoice sells what no store holds: the user may, so the save is not stopped.
        InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = periode;
        SessionRights::SetGroup(std::make_shared<FakeGroup>());
        TInfoParamsSession session;
        session.CodePeriode = [periode] { return periode; };
        session.ExerciceCloture = [](const TGUID &) { return false; };
        SetInfoParamsSession(session);
        TScriptedPrompts prompts;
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
        Timing editeur, brut;
        for (int r = 0; r < rounds; ++r) {
            TDocInfoParams p;
            p.ChangeCat(cat);
            p.SetCodePeriode(periode);
            p.Setmag(mag);
            std::unique_ptr<TFoBase> w(
                TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>()));
            QCoreApplication::processEvents();
            TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(w.get())->Frame();
            TKvPgDataSet &ds = *f->modListfact()->listfacture();
            if (ds.State() == dsInsert)
                ds.Cancel();
            for (int i = 0; i < kLignes; ++i) {
                f->modListfact()->InsertOrUpdateArt(articles[size_t(i)], TGUID(), TGUID(), 1 + i % 7, true,
                                                    false);
                if (ds.State() != dsBrowse)
                    ds.Post();
            }
            QElapsedTimer t;
            t.start();
            double c0 = CpuMs();
            const bool ok = f->SauverFiche();
            editeur.wall = std::min(editeur.wall, double(t.nsecsElapsed()) / 1e6);
            editeur.cpu = std::min(editeur.cpu, CpuMs() - c0);
            if (!ok) {
                std::fprintf(stderr, "the editor refused the save\n");
                return 1;
            }
            const TGUID doc = f->InfoParams()->Id();

            // The same rows, written the least costly way, for another header.
            const TGUID autre = TGUID::New();
            const QByteArray insertion = InsertionBrute(*db, raw, doc, autre);
            t.restart();
            c0 = CpuMs();
            PGresult *res = PQexec(raw, insertion.constData());
            brut.wall = std::min(brut.wall, double(t.nsecsElapsed()) / 1e6);
            brut.cpu = std::min(brut.cpu, CpuMs() - c0);
            const bool inserted =
                PQresultStatus(res) == PGRES_COMMAND_OK && QByteArray(PQcmdTuples(res)).toInt() == kLignes;
            if (!inserted)
                std::fprintf(stderr, "raw insert: %s\n", PQresultErrorMessage(res));
            PQclear(res);
            if (!inserted)
                return 1;
        }
        PQfinish(raw);
        const double ratio = editeur.wall / brut.wall;
        std::printf("new invoice of %d lines, best of %d rounds:\n", kLignes, rounds);
        std::printf("  raw multi-row INSERT of the lines  %9.1f ms (%.1f cpu)\n", brut.wall, brut.cpu);
        std::printf("  editor save (one transaction)      %9.1f ms (%.1f cpu)\n", editeur.wall, editeur.cpu);
        std::printf("  ratio editor / raw                 %9.3f   (target <= 2: %s)\n", ratio,
                    ratio <= 2 ? "met" : "MISSED");
        code = ratio <= 2 ? 0 : 1;
        ClearInfoParamsSession();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    return code;
}
