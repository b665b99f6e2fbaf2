// The compact row store of the lists: every column type reads back as the libpq result it was
// copied from, whole or row by row from a forward reading, and a failure midway keeps the rows
// read before it.

#include "data/KvPgDataBase.h"
#include "data/KvPgLib.h"
#include "data/KvPgResultCells.h"
#include "data/KvPgRowStore.h"
#include "data/KvPgSql.h"
#include "tests/support/PgTest.h"

#include <gtest/gtest.h>

namespace {

class RowStore : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        db = Connect();
    }
    std::unique_ptr<TKvPgDataBase> db;
};

// Every type the lists show, texts with quotes, separators, line breaks, accents and characters
// outside the basic plane.
const char *TousTypes =
    "SELECT g, (g % 2 = 0) AS b, g::int2 AS i2, (g * 100000)::int4 AS i4, (g * 10000000000)::int8 AS i8,"
    " (g / 3.0)::float4 AS f4, (g / 7.0)::float8 AS f8, (g * 1.19)::numeric(14,2) AS n,"
    " (-g * 123456789.123)::numeric AS nl, date '2026-01-01' + g AS d, time '08:30' + g * interval '1 s' AS "
    "t,"
    " timestamp '2026-03-01 10:00' + g * interval '1 h' AS ts, timestamptz '2026-03-01 10:00+01' AS tz,"
    " ('00000000-0000-7000-8000-' || lpad(g::text, 12, '0'))::uuid AS id,"
    " 'Réf \"' || g || E'\\';\\t\\r\\nÀ 😀 ' || repeat('x', g % 50) AS txt, ''::text AS vide,"
    " ('C' || g)::varchar(20) AS v, decode(lpad(to_hex(g), 8, '0'), 'hex') AS bin,"
    " json_build_object('k', g) AS j, jsonb_build_object('k', g, 'é', 'ü') AS jb,"
    // Columns whose first values are null or empty, or that hold nothing at all.
    " CASE WHEN g > 1500 THEN g END AS tard, CASE WHEN g > 1500 THEN 'T' || g END AS tardtxt,"
    " NULL::uuid AS jamais, CASE WHEN g > 2000 THEN '' END AS videtard, (g > 2500) AS bt"
    " FROM generate_series(1, 3000) g";

std::unique_ptr<TKvPgSql> Requete(TKvPgDataBase &db, const QString &sql) {
    auto q = TKvPgSql::CreateRead(&db, QStringLiteral("SELECT * FROM (%1) s").arg(sql));
    return q;
}

// The connection runs a statement again: what a reading left of itself is gone.
int Repond(TKvPgDataBase &db, int v) {
    auto q = TKvPgSql::CreateRead(&db, QStringLiteral("SELECT %1::int4").arg(v));
    q->Execute();
    return q->AsInt32(0);
}

void Comparer(const TKvPgRowStore &AStore, const PGresult *ARes) {
    ASSERT_EQ(AStore.RowCount(), Pq.PQntuples(ARes));
    ASSERT_EQ(AStore.ColumnCount(), Pq.PQnfields(ARes));
    for (int c = 0; c < AStore.ColumnCount(); ++c) {
        EXPECT_EQ(AStore.ColumnType(c), Pq.PQftype(ARes, c)) << Pq.PQfname(ARes, c);
        for (int r = 0; r < AStore.RowCount(); ++r) {
            const QVariant attendu = PgCellVariant(ARes, r, c), lu = AStore.Value(r, c);
            ASSERT_EQ(lu.isValid(), attendu.isValid()) << Pq.PQfname(ARes, c) << " row " << r;
            ASSERT_EQ(lu.typeId(), attendu.typeId()) << Pq.PQfname(ARes, c) << " row " << r;
            ASSERT_EQ(lu, attendu) << Pq.PQfname(ARes, c) << " row " << r << ": "
                                   << lu.toString().toStdString();
            ASSERT_EQ(AStore.IsNull(r, c), attendu.isNull() || !attendu.isValid());
        }
    }
}

TEST_F(RowStore, EveryTypeReadsAsTheResultItCameFrom) {
    // The same columns with a null in each on every fourth row.
    const QString nuls =
        QStringLiteral("SELECT g, CASE WHEN g % 4 = 0 THEN NULL ELSE b END AS b, "
                       "CASE WHEN g % 4 = 0 THEN NULL ELSE i2 END AS i2, CASE WHEN g % 4 = 0 THEN "
                       "NULL ELSE i4 END AS i4, CASE WHEN g % 4 = 0 THEN NULL ELSE i8 END AS i8, CASE "
                       "WHEN g % 4 = 0 THEN NULL ELSE f4 END AS f4, CASE WHEN g % 4 = 0 THEN NULL "
                       "ELSE f8 END AS f8, CASE WHEN g % 4 = 0 THEN NULL ELSE n END AS n, CASE WHEN g "
                       "% 4 = 0 THEN NULL ELSE nl END AS nl, CASE WHEN g % 4 = 0 THEN NULL ELSE d END "
                       "AS d, CASE WHEN g % 4 = 0 THEN NULL ELSE t END AS t, CASE WHEN g % 4 = 0 THEN "
                       "NULL ELSE ts END AS ts, CASE WHEN g % 4 = 0 THEN NULL ELSE tz END AS tz, CASE "
                       "WHEN g % 4 = 0 THEN NULL ELSE id END AS id, CASE WHEN g % 4 = 0 THEN NULL "
                       "ELSE txt END AS txt, vide, CASE WHEN g % 4 = 0 THEN NULL ELSE v END AS v, CASE "
                       "WHEN g % 4 = 0 THEN NULL ELSE bin END AS bin, CASE WHEN g % 4 = 0 THEN NULL "
                       "ELSE j END AS j, CASE WHEN g % 4 = 0 THEN NULL ELSE jb END AS jb, tard, tardtxt, "
                       "jamais, videtard, bt FROM (%1) s")
            .arg(QString::fromUtf8(TousTypes));
    for (const QString &sql : {QString::fromUtf8(TousTypes), nuls}) {
        auto q = Requete(*db, sql);
        q->Execute();
        TKvPgRowStore store;
        store.Append(q->ResultHandle());
        store.Compact();
        Comparer(store, q->ResultHandle());
        EXPECT_GT(store.PayloadBytes(), 0u);

        // The numbers of the numeric columns, as the footers read them.
        const int cols[] = {2, 3, 4, 5, 6, 7, 8};
        std::vector<std::vector<double>> v(7, std::vector<double>(3000)), w = v;
        std::vector<std::unique_ptr<bool[]>> n, m;
        std::vector<double *> pv, pw;
        std::vector<bool *> pn, pm;
        for (int k = 0; k < 7; ++k) {
            n.push_back(std::make_unique<bool[]>(3000));
            m.push_back(std::make_unique<bool[]>(3000));
            pv.push_back(v[k].data());
            pw.push_back(w[k].data());
            pn.push_back(n[k].get());
            pm.push_back(m[k].get());
        }
        ASSERT_TRUE(store.Numbers(cols, 7, nullptr, 3000, pv.data(), pn.data()));
        ASSERT_TRUE(PgColumnsNumbers(q->ResultHandle(), cols, 7, nullptr, 3000, pw.data(), pm.data()));
        for (int k = 0; k < 7; ++k)
            for (int r = 0; r < 3000; ++r) {
                ASSERT_EQ(v[k][r], w[k][r]) << cols[k] << " row " << r;
                ASSERT_EQ(n[k][r], m[k][r]) << cols[k] << " row " << r;
            }
        const int texte = 14;
        EXPECT_FALSE(store.Numbers(&texte, 1, nullptr, 1, pv.data(), pn.data()));
    }
}

TEST_F(RowStore, AForwardReadingFillsTheSameRowsInBatches) {
    auto entier = Requete(*db, QString::fromUtf8(TousTypes));
    entier->Execute();
    auto q = Requete(*db, QString::fromUtf8(TousTypes));
    q->SetForwardOnly(true);
    q->Execute();
    TKvPgRowStore store;
    EXPECT_TRUE(q->ReadInto(store, 200, true));
    EXPECT_EQ(store.RowCount(), 200);
    // Given back the room it kept, it still grows.
    store.Compact();
    // Without waiting: what has come, never more than asked.
    while (q->ReadInto(store, 700, false)) {
    }
    Comparer(store, entier->ResultHandle());
    // The connection is free again.
    EXPECT_EQ(Repond(*db, 1), 1);
}

TEST_F(RowStore, NoRowKeepsTheColumns) {
    auto q = Requete(*db, QStringLiteral("SELECT 1::int4 AS a, 'x'::text AS b WHERE false"));
    q->SetForwardOnly(true);
    q->Execute();
    TKvPgRowStore store;
    EXPECT_FALSE(q->ReadInto(store, 200, true));
    EXPECT_EQ(store.RowCount(), 0);
    EXPECT_EQ(store.ColumnCount(), 2);
    EXPECT_FALSE(store.Value(0, 0).isValid());
}

TEST_F(RowStore, AFailureMidwayKeepsTheRowsBeforeIt) {
    auto q = Requete(*db, QStringLiteral("SELECT g, 1 / (g - 3000) AS k FROM generate_series(1, 5000) g"));
    q->SetForwardOnly(true);
    q->Execute();
    TKvPgRowStore store;
    EXPECT_THROW(
        {
            while (q->ReadInto(store, 100, true)) {
            }
        },
        EKvPostgreSQLError);
    EXPECT_EQ(store.RowCount(), 2999);
    EXPECT_EQ(store.Value(2998, 0).toInt(), 2999);
    EXPECT_EQ(Repond(*db, 2), 2);
}

TEST_F(RowStore, AReadingClosedEarlyIsCancelledNotAwaited) {
    // Ten million rows the server would take seconds to send: closed after the first page, the
    // connection answers again at once.
    auto q = Requete(
        *db, QStringLiteral("SELECT g, repeat('x', 100) FROM (SELECT generate_series(1, 10000000) AS g) s"));
    q->SetForwardOnly(true);
    q->Execute();
    TKvPgRowStore store;
    EXPECT_TRUE(q->ReadInto(store, 200, true));
    q->Close();
    EXPECT_EQ(Repond(*db, 3), 3);
    // Inside a transaction the rows are drained instead, and the transaction goes on.
    db->BeginTransaction();
    auto r = Requete(*db, QStringLiteral("SELECT g FROM generate_series(1, 5000) g"));
    r->SetForwardOnly(true);
    r->Execute();
    TKvPgRowStore autre;
    EXPECT_TRUE(r->ReadInto(autre, 10, true));
    r->Close();
    EXPECT_EQ(Repond(*db, 4), 4);
    db->Rollback();
}

} // namespace
