// Speed of the stock figures of a document's lines: open a 1 000-line document through the lines
// module and read the stock figures of every line (calculStocksVert), against what the same work
// costs at the least: the lines' select alone plus 1 000 executions of one calmvtstockart call
// prepared once with raw libpq, in the same run. Target: the module within 1.3 times that.
//
// The document is an initial-stock document (kind 8), whose lines read the stock of all stores
// only: one stock call per line, as in the reference. Kinds that also show the store's stock make
// two calls per line. Each article has ten stock movements in two stores. Times are the best of
// the rounds, in wall time (the server's work is most of it; processor time of this thread is
// printed beside). Each round alternates which side runs first. The bench fails when the stock the
// module read differs from the sum of the raw calls' stock.
//
// Arguments: [rounds, default 7]. The cluster: scripts/pg-local env DIR.

#include "bench/BenchSupport.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/DocInfoParams.h"
#include "tests/support/PgTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

constexpr int kLignes = 1000;

void Exec(const QString &sql) {
    TKvPgSql::CreateWrite(sql, true)->Execute();
}

std::string ConnString(const QString &db) {
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 client_encoding=UTF8")
        .arg(qEnvironmentVariable("VELMOR_PGHOST", QStringLiteral("127.0.0.1")),
             qEnvironmentVariable("VELMOR_PGPORT", QStringLiteral("5432")),
             qEnvironmentVariable("VELMOR_PGUSER", QStringLiteral("postgres")), db)
        .toStdString();
}

struct TDossier {
    TGUID cat, doc, catStock;
    std::vector<std::string> articles;
};

// One category of kind 8, one document of 1 000 lines on 1 000 stockable articles, ten movements
// per article.
TDossier Remplir() {
    TDossier d;
    d.cat = TGUID::New();
    d.doc = TGUID::New();
    d.catStock = TGUID::New();
    auto c = TKvPgSql::CreateWrite(
        QStringLiteral("insert into catfacture (id, categorie, typex) values (:c, 'Stock initial', 8)"),
        true);
    c->ParamByName(QStringLiteral("c"))->SetAsGuid(d.cat);
    c->Execute();
    auto f = TKvPgSql::CreateWrite(
        QStringLiteral("insert into facture (id, typex, codecat_id) values (:d, 8, :c)"), true);
    f->ParamByName(QStringLiteral("c"))->SetAsGuid(d.cat);
    f->ParamByName(QStringLiteral("d"))->SetAsGuid(d.doc);
    f->Execute();
    Exec(QStringLiteral(
        "insert into catarticle (id, categorie, typex) values ('0190a1b2-0999-7000-8000-000000000001', "
        "'Revente', 1)"));
    Exec(QStringLiteral("insert into article (codecat_id, typex, codearticle, designation) select "
                        "'0190a1b2-0999-7000-8000-000000000001', 1, 'B' || g, 'Article ' || g from "
                        "generate_series(1, %1) g")
             .arg(kLignes));
    auto l = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into listfacture (codefact_id, typex, codeart_id, quantite, prixuht, nordre, nordredup) "
            "select :d, 8, a.id, 1 + row_number() over (order by a.codearticle) % 7, 10, row_number() "
            "over (order by a.codearticle), 1 from article a"),
        true);
    l->ParamByName(QStringLiteral("d"))->SetAsGuid(d.doc);
    l->Execute();
    auto m = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into mvtstockart (catstock_id, mag_id, codeart_id, datemvt, quantite, prixunit, "
            "coutunit) select :s, case when g % 2 = 0 then '0190a1b2-0999-7000-8000-000000000002'::uuid "
            "else '0190a1b2-0999-7000-8000-000000000003'::uuid end, a.id, timestamp '2026-01-01' + g * "
            "interval '1 day', case when g % 3 = 0 then -2 else 5 end, 10 + g, 11 + g from article a, "
            "generate_series(1, 10) g"),
        true);
    m->ParamByName(QStringLiteral("s"))->SetAsGuid(d.catStock);
    m->Execute();
    for (const char *t : {"article", "listfacture", "mvtstockart"})
        Exec(QStringLiteral("analyze ") + QString::fromLatin1(t));
    auto a = TKvPgSql::CreateRead(QStringLiteral("select id::text from article order by codearticle"), true);
    a->Execute();
    while (!a->Eof()) {
        d.articles.push_back(a->AsString(0).toStdString());
        a->Next();
    }
    return d;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 7;
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_lignes"));
    int code = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        const TDossier d = Remplir();
        GetRegistry()->LoadFromDatabase(); // which article kinds move stock

        PGconn *raw = PQconnectdb(ConnString(base).c_str());
        if (PQstatus(raw) != CONNECTION_OK) {
            std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(raw));
            return 1;
        }
        PQclear(PQprepare(raw, "stock", "SELECT * FROM calmvtstockart($1, $2, $3, $4, $5, $6, $7, $8, $9)", 9,
                          nullptr));
        const std::string catStock = GuidToText(d.catStock).toStdString();

        TDocInfoParams params;
        params.ChangeCat(d.cat);
        params.SetId(d.doc);
        params.SetCatStock(d.catStock);
        TKvModuleListFacture module(nullptr, &params);
        module.FPeriodePrecStock = TGUID();
        module.SetTypeListfact(8);
        TKvPgDataSet &ds = *module.listfacture();
        const auto ouvrir = [&] {
            ds.Close();
            ds.ParamByName(QStringLiteral("TYPELISTFACT"))->SetAsInteger(8);
            ds.ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(d.doc);
            ds.Open();
        };

        Timing select, appels, modulePasse;
        double stock = 0, stockBrut = 0;
        auto reference = [&] {
            QElapsedTimer t;
            t.start();
            double c0 = CpuMs();
            ouvrir();
            select.wall = std::min(select.wall, double(t.nsecsElapsed()) / 1e6);
            select.cpu = std::min(select.cpu, CpuMs() - c0);

            t.restart();
            c0 = CpuMs();
            double somme = 0;
            for (const std::string &art : d.articles) {
                const char *values[9] = {catStock.c_str(), nullptr, art.c_str(), nullptr, nullptr,
                                         nullptr,          nullptr, "8",         nullptr};
                PGresult *res = PQexecPrepared(raw, "stock", 9, values, nullptr, nullptr, 1);
                if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != 1) {
                    std::fprintf(stderr, "raw call failed: %s", PQerrorMessage(raw));
                    return false;
                }
                if (!PQgetisnull(res, 0, 0) && PQgetlength(res, 0, 0) == 8) // float8, binary
                    somme += std::bit_cast<double>(qFromBigEndian<quint64>(PQgetvalue(res, 0, 0)));
                PQclear(res);
            }
            appels.wall = std::min(appels.wall, double(t.nsecsElapsed()) / 1e6);
            appels.cpu = std::min(appels.cpu, CpuMs() - c0);
            stockBrut = somme;
            return true;
        };
        auto parModule = [&] {
            QElapsedTimer t;
            t.start();
            const double c0 = CpuMs();
            ouvrir();
            module.calculStocksVert();
            modulePasse.wall = std::min(modulePasse.wall, double(t.nsecsElapsed()) / 1e6);
            modulePasse.cpu = std::min(modulePasse.cpu, CpuMs() - c0);
            stock = 0;
            module.ScanRecords([&] { stock += ds.FieldByName(QStringLiteral("stock"))->AsFloat(); });
            return true;
        };
        if (!EnAlternance(rounds, reference, parModule))
            return 1;
        PQfinish(raw);
        if (stockBrut == 0 || std::abs(stock - stockBrut) > 1e-6 * std::abs(stockBrut)) {
            std::fprintf(stderr, "the module read a stock of %.3f, the raw calls %.3f\n", stock, stockBrut);
            return 1;
        }

        const double base = select.wall + appels.wall;
        std::printf("select of %d lines: %.2f ms (%.2f cpu)\n", kLignes, select.wall, select.cpu);
        std::printf("%d raw prepared calmvtstockart calls: %.2f ms (%.2f cpu)\n", kLignes, appels.wall,
                    appels.cpu);
        std::printf("lines module, open and calculStocksVert: %.2f ms (%.2f cpu); stock read %.0f\n",
                    modulePasse.wall, modulePasse.cpu, stock);
        std::printf("ratio to the select plus the raw calls: %.2f (target <= 1.30)\n",
                    modulePasse.wall / base);
        if (modulePasse.wall > 1.3 * base) {
            std::printf("target missed\n");
            code = 1;
        }
        DatabaseAccessor = nullptr;
    }
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}
