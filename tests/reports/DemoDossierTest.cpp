// The demo dossier loads on a fresh database, twice over, and gives every ribbon sub-menu of new
// records and reports at least one entry.
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/FrameRoutines.h"
#include "platform/Guid.h"
#include "platform/bars/Bars.h"
#include "reports/ReportMenus.h"
#include "tests/support/PgTest.h"
#include "treasury/ChargesMenus.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

namespace {

QString LoadDemo(const QString &db) {
    QString source = QString::fromLocal8Bit(qgetenv("VELMOR_SOURCE_DIR"));
    if (source.isEmpty())
        source = QStringLiteral(VELMOR_SOURCE_DIR);
    QProcess load;
    load.start(source + QStringLiteral("/sql/load"),
               {QStringLiteral("dossier"), db, QStringLiteral("--demo")});
    if (!load.waitForFinished(180000))
        return QStringLiteral("sql/load did not finish");
    if (load.exitStatus() != QProcess::NormalExit || load.exitCode() != 0)
        return QString::fromLocal8Bit(load.readAllStandardError());
    return QString();
}

TEST(DemoDossier, LoadsTwiceAndFillsEveryRibbonMenu) {
    VelmorTest::ServerParams server;
    QString why;
    if (!VelmorTest::Server(server, why)) {
        if (qgetenv("VELMOR_SKIP_DB") == "1")
            GTEST_SKIP() << why.toStdString();
        FAIL() << why.toStdString();
    }
    const QString name = QStringLiteral("t_demo_%1").arg(QCoreApplication::applicationPid());
    struct Drop {
        QString name;
        ~Drop() {
            try {
                VelmorTest::DropDatabase(name);
            } catch (...) {
            }
        }
    } drop{name};
    ASSERT_EQ(LoadDemo(name), QString());
    ASSERT_EQ(LoadDemo(name), QString()) << "every script runs again without error";

    auto db = VelmorTest::Connection(name);
    DatabaseAccessor = [&db](bool fact) { return fact ? db.get() : nullptr; };
    QObject owner;
    TBarManager manager(&owner);
    auto *sub = new TBarSubItem(&manager, QStringLiteral("menu"));

    using Filler = std::function<void(TBarSubItem *)>;
    auto docs = [](int code) -> Filler {
        return [code](TBarSubItem *s) { RemplirMenuCategoriesDocuments(code, s, {}); };
    };
    auto arts = [](int code) -> Filler {
        return [code](TBarSubItem *s) { RemplirMenuCategoriesArticles(code, s, {}); };
    };
    auto tiers = [](int code) -> Filler {
        return [code](TBarSubItem *s) { RemplirMenuCategoriesTiers(code, s, {}); };
    };
    auto charges = [](int typex, int lien) -> Filler {
        return [typex, lien](TBarSubItem *s) { ChargerMenuCategoriesCharges(typex, lien, s, {}); };
    };
    auto reports = [](const char *cls) -> Filler {
        return [cls](TBarSubItem *s) {
            TGUID g;
            TryTextToGuid(QString::fromLatin1(cls), g);
            RemplirMenuRapports(g, s, {});
        };
    };
    const struct {
        const char *menu;
        Filler fill;
    } menus[] = {
        {"galVentes", docs(101)},
        {"galAchats", docs(102)},
        {"galCessions", docs(103)},
        {"GalNouvRegulStock", docs(108)},
        {"galstockmag", [](TBarSubItem *s) { RemplirMenuMagasins(s, {}); }},
        {"GalReglementclient", docs(13)},
        {"GalReglementFournisseur", docs(14)},
        {"galNewReglementEmployes", docs(16)},
        {"GalNewReglementCharges", charges(15, 0)},
        {"GalNewChargesIndirect", charges(15, 1)},
        {"galNewChargesProduction", charges(15, 13)},
        {"btNouTiersCharges", tiers(6)},
        {"btNouvelleReservation", docs(26)},
        {"btnAjoutArticleVente", arts(201)},
        {"btnAjoutArticleAchat", arts(202)},
        {"btnAjoutClient", tiers(301)},
        {"btnAjoutFourn", tiers(302)},
        {"btnAjoutTransporteur", tiers(10)},
        {"btNonvContLoac", [](TBarSubItem *s) { RemplirMenuCategoriesBail(s, {}); }},
        {"NouvArtlocation", arts(9)},
        {"BtnAjoutProduction", [](TBarSubItem *s) { RemplirMenuCategoriesProduction(s, {}); }},
        {"btajoutdocProd", docs(9)},
        {"BtnAjoutFicheCompos", docs(11)},
        {"btAjoutOrdreFab", docs(33)},
        {"BtRapportsVentes", reports("01a052fd-9b9d-7c43-879f-63380a2623c1")},
        {"BtRapportsAchats", reports("01a052fd-9b9d-7d69-bf6f-0752cb84a057")},
        {"btRapportProd", reports("01a052fd-9b9d-7db9-882e-be9a2272b8a6")},
        {"btRapportsTresor", reports("01a052fd-9b9d-7e0a-9a0f-7f7bc0093d65")},
        {"btRapportStock", reports("01a052fd-9b9d-7e43-af2f-532008484fb0")},
        {"btrapportCompteTiers", reports("01a052fd-9b9d-7e7c-a8e2-a4d98c52ce77")},
        {"btRapportCession", reports("01a052fd-9b9d-7f29-9765-6824de048872")},
        {"btRapportreports", reports("01a052fd-9b9d-7f65-8059-43b66d65e54f")},
        {"btControler", [](TBarSubItem *s) { RemplirMenuUtilisateurs(s, {}); }},
    };
    for (const auto &m : menus) {
        m.fill(sub);
        EXPECT_GT(sub->ItemCount(), 0) << m.menu;
    }

    // More than one store shows the tab of transfers between stores.
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT COUNT(*)::integer AS nb FROM MAGAZIN"), true);
    q->Execute();
    EXPECT_GT(q->AsInt32(0), 1);

    // A document's header offers something in each of its lists, and two sales representatives.
    const struct {
        const char *quoi, *sql;
        int minimum;
    } listes[] = {
        {"représentants", "FROM CLIENT WHERE typex = 7 AND iscommercial AND datesuppression IS NULL", 2},
        {"modes avec compte", "FROM REGLEMENT WHERE codecompte_id IS NOT NULL", 1},
        {"modes sans compte", "FROM REGLEMENT WHERE codecompte_id IS NULL", 1},
        {"tarifs", "FROM CATPRIX", 1},
        {"dépôts", "FROM ARTDEPOT", 1},
        {"remises", "FROM CATPAYREM", 1},
        {"stocks", "FROM CATSTOCK", 1},
    };
    for (const auto &l : listes) {
        auto n =
            TKvPgSql::CreateRead(QStringLiteral("SELECT COUNT(*)::integer ") + QLatin1String(l.sql), true);
        n->Execute();
        EXPECT_GE(n->AsInt32(0), l.minimum) << l.quoi;
    }
    DatabaseAccessor = nullptr;
}

} // namespace
