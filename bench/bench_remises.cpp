// The client and article discounts as a user meets them. First the list window opened on every
// category, to its first painted page, against the bare call of its statement with the same
// parameters (target: time ratio <= 1.3). Then "Exécuter..." of the fill dialog over 2,000
// selected articles of one client, half of which already have a discount, against the same
// statements run in a bare loop for another client in the same state (target: ratio <= 2); both
// must leave the same discounts. Best of 3 rounds, the sides alternating. Case: 200,000 discounts
// (1,000 clients by 200 articles) in one category of client and article pairs, 2,000 articles.
//
// With --demo DATABASE [dialogue] it opens the discounts list (or its fill dialog over the articles
// of a client) on a dossier holding the demo rows, for a look
// (VELMOR_DEMO_MS, 60 s by default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWidgets.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "settings/ListeRemiseArtCli.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kClients = 1000;
constexpr int kArticlesRemises = 200;
constexpr int kArticles = 2000;
constexpr int kRounds = 3;
const char *const CatRemises = "00000000-0000-7000-8001-000000000001";

QString ClientBanc(int n) {
    return QStringLiteral("00000000-0000-7000-8003-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QStringList RemplissageRemises() {
    return {
        QStringLiteral(
            "insert into catpayrem (id, categorie, toutcli, toutart, verrou, typex) values ('%1', "
            "'Remises négociées', 'N', 'N', 'N', 1);"
            "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8002-000000000001', "
            "'Clients', 1);"
            "insert into catarticle (id, categorie, typex) values ('00000000-0000-7000-8004-000000000001', "
            "'Matériaux', 1);"
            // The list's clients, then one client per side and round.
            "insert into client (id, codeclient, raisonsociale, typex, codecat_id, adresse) "
            "select ('00000000-0000-7000-8003-' || lpad(g::text, 12, '0'))::uuid, 'C' || lpad(g::text, 5, "
            "'0'), 'Client ' || g, 1, '00000000-0000-7000-8002-000000000001', 'Rue ' || g "
            "from generate_series(1, %2) g;"
            "insert into article (id, codearticle, designation, unite, codecat_id) "
            "select ('00000000-0000-7000-8005-' || lpad(g::text, 12, '0'))::uuid, 'A' || lpad(g::text, 5, "
            "'0'), 'Article ' || g, 'U', '00000000-0000-7000-8004-000000000001' "
            "from generate_series(1, %3) g;"
            "insert into cliartpayrem (codecat_id, codecli_id, codeart_id, remise) "
            "select '%1', ('00000000-0000-7000-8003-' || lpad(c::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8005-' || lpad(a::text, 12, '0'))::uuid, (c + a) %% 15 "
            "from generate_series(1, %4) c, generate_series(1, %5) a;"
            // The run's clients start with a discount of 3 on every odd article.
            "insert into cliartpayrem (codecat_id, codecli_id, codeart_id, remise) "
            "select '%1', ('00000000-0000-7000-8003-' || lpad(c::text, 12, '0'))::uuid, "
            "('00000000-0000-7000-8005-' || lpad(a::text, 12, '0'))::uuid, 3 "
            "from generate_series(%6, %2) c, generate_series(1, %3, 2) a;"
            "analyze;")
            .replace(QStringLiteral("%%"), QStringLiteral("%"))
            .arg(QLatin1String(CatRemises))
            .arg(kClients + 2 * kRounds)
            .arg(kArticles)
            .arg(kClients)
            .arg(kArticlesRemises)
            .arg(kClients + 1)};
}

// What a run left for client ACli: every article's discount, in article order.
QString Remises(TKvPgDataBase &ADb, const QString &ACli) {
    auto q = TKvPgSql::CreateRead(
        &ADb,
        QStringLiteral("select count(*) || ':' || md5(string_agg(a.codearticle || '=' || r.remise, ',' "
                       "order by a.codearticle)) from cliartpayrem r join article a on a.id = r.codeart_id "
                       "where r.codecat_id = :cat and r.codecli_id = :cli"));
    q->ParamByName(QStringLiteral("cat"))->SetAsGuid(TextToGuid(QLatin1String(CatRemises)));
    q->ParamByName(QStringLiteral("cli"))->SetAsGuid(TextToGuid(ACli));
    q->Execute();
    return q->AsString(0);
}

// The dialog's statements in a bare loop, for client ACli over every article, as the dialog runs
// them: the existing row looked for, then updated or inserted.
void BoucleNue(TKvPgDataBase &ADb, const QString &ACli, double ARemise) {
    const TGUID cat = TextToGuid(QLatin1String(CatRemises));
    const TGUID cli = TextToGuid(ACli);
    auto lecture = TKvPgSql::CreateRead(
        &ADb, QStringLiteral(
                  "SELECT A.id, cap.remise FROM ARTICLE A LEFT JOIN cliartpayrem cap ON cap.codeart_id = "
                  "A.id AND cap.codecli_id = :cli AND cap.codecat_id = :cat ORDER BY A.CODEARTICLE"));
    lecture->ParamByName(QStringLiteral("cli"))->SetAsGuid(cli);
    lecture->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
    lecture->Execute();
    std::vector<std::pair<TGUID, double>> articles;
    for (; !lecture->Eof(); lecture->Next())
        articles.emplace_back(lecture->AsUuid(0), lecture->AsFloat64(1));
    auto select = TKvPgSql::CreateRead(
        &ADb, QStringLiteral("SELECT id FROM cliartpayrem WHERE codecat_id = :cat AND codecli_id = :cli AND "
                             "codeart_id = :art"));
    auto maj =
        TKvPgSql::CreateWrite(&ADb, QStringLiteral("UPDATE cliartpayrem SET remise = :rem WHERE id = :id"));
    auto ajout = TKvPgSql::CreateWrite(
        &ADb,
        QStringLiteral("INSERT INTO cliartpayrem (iduser_id, codecat_id, codecli_id, codeart_id, remise) "
                       "VALUES (COALESCE(public.get_current_user_id(), "
                       "'00000000-0000-0000-0000-000000000000'::UUID), :cat, :cli, :art, :rem)"));
    for (TKvPgSql *q : {select.get(), ajout.get()}) {
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("cli"))->SetAsGuid(cli);
    }
    for (const auto &[art, existante] : articles) {
        const double valeur = existante == 0 ? ARemise : existante;
        select->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
        select->Execute();
        if (!select->Eof()) {
            maj->ParamByName(QStringLiteral("rem"))->SetAsFloat(valeur);
            maj->ParamByName(QStringLiteral("id"))->SetAsGuid(select->AsUuid(0));
            maj->Execute();
        } else {
            ajout->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
            ajout->ParamByName(QStringLiteral("rem"))->SetAsFloat(valeur);
            ajout->Execute();
        }
        select->Close();
    }
}

int Demo(const QString &ABase, const QString &AQuoi) {
    // "dialogue": the fill dialog over the articles of the first client, in the demo's category of
    // client and article pairs.
    const bool dialogue = AQuoi == QLatin1String("dialogue");
    return MontrerDemo(
        ABase, true,
        [dialogue] {
            TListeRemiseArtCliInfoParams p;
            if (dialogue) {
                p.catpayremise = TextToGuid(QStringLiteral("{0190a1b2-0297-7000-8009-000000000003}"));
                auto q = TKvPgSql::CreateRead(
                    QStringLiteral("SELECT codecli_id FROM cliartpayrem WHERE codecat_id = :cat ORDER BY "
                                   "codecli_id LIMIT 1"),
                    true);
                q->ParamByName(QStringLiteral("cat"))->SetAsGuid(p.catpayremise);
                q->Execute();
                if (!q->Eof())
                    p.codecli = q->AsUuid(0);
            }
            return TFoBase::Create<TFoKvListeRemiseArtCli>(nullptr, &p, false,
                                                           InfoParamsClassOf<TListeRemiseArtCliInfoParams>());
        },
        true,
        [dialogue](TFoBase *w) {
            if (dialogue)
                QTimer::singleShot(300, w, [w] {
                    static_cast<TFoKvListeRemiseArtCli *>(w)->ListeFrame()->btRemplirClick();
                });
        });
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_remises"), true,
        [](TKvPgDataBase &db) {
            // The list on every category.
            TListeRemiseArtCliInfoParams tout;
            const QString sql = SqlDeListe<TFoKvListeRemiseArtCli, TfrkvListeRemiseArtCli>(tout);
            Timing bare, liste, entier;
            TAppelNu nu;
            int lignes = 0;
            for (int round = 0; round < kRounds; ++round) {
                lignes = MesurerAppelNu(
                    db, sql, bare, [](TKvPgSql &q) { q.ParamByName(QStringLiteral("cat"))->SetNull(); }, &nu);
                TListeRemiseArtCliInfoParams p;
                MesurerPremierePage<TFoKvListeRemiseArtCli, TfrkvListeRemiseArtCli>(p, liste, lignes, {}, &nu,
                                                                                    &entier);
            }
            std::printf("discounts list, %d rows:\n", lignes);
            bool ok = RapporterPremierePage("list statement prepare+execute", bare, liste, 1.3, &entier);

            // "Exécuter..." over every article of one client, against the bare loop for another.
            Timing dialogue, boucle;
            bool memes = true;
            for (int round = 0; round < kRounds; ++round) {
                const QString cliDialogue = ClientBanc(kClients + 1 + 2 * round);
                const QString cliNu = ClientBanc(kClients + 2 + 2 * round);
                const auto parDialogue = [&] {
                    TListeRemiseArtCliInfoParams p;
                    p.catpayremise = TextToGuid(QLatin1String(CatRemises));
                    p.codecli = TextToGuid(cliDialogue);
                    std::unique_ptr<TFoBase> w(TFoBase::Create<TFoKvListeRemiseArtCli>(
                        nullptr, &p, false, InfoParamsClassOf<TListeRemiseArtCliInfoParams>()));
                    auto *f = static_cast<TfrkvListeRemiseArtCli *>(w->GetFrame());
                    f->MontrerDialogue = [&](QDialog *d) {
                        auto *dlg = static_cast<TkvDialogemiseArtCli *>(d);
                        dlg->show();
                        dlg->RemiseArticles()->SetEditValue(5.0);
                        dlg->RemiseArticles()->OnEditValueChanged(dlg->RemiseArticles());
                        dlg->ViewArticles()->DataController()->SelectAll();
                        if (dlg->ViewArticles()->DataController()->SelectedRecordCount() != kArticles) {
                            std::printf("  FAILED: the dialog selected %d articles\n",
                                        dlg->ViewArticles()->DataController()->SelectedRecordCount());
                            memes = false;
                        }
                        Chronometrer(dialogue, [&] { dlg->btExecuteArtClick(); });
                    };
                    f->btRemplirClick();
                };
                const auto nue = [&] { Chronometrer(boucle, [&] { BoucleNue(db, cliNu, 5); }); };
                if (round % 2 == 0) {
                    parDialogue();
                    nue();
                } else {
                    nue();
                    parDialogue();
                }
                const QString a = Remises(db, cliDialogue), b = Remises(db, cliNu);
                if (a != b || !a.startsWith(QString::number(kArticles) + QLatin1Char(':'))) {
                    std::printf("  FAILED: the dialog left %s, the bare loop %s\n", qPrintable(a),
                                qPrintable(b));
                    memes = false;
                }
            }
            const double ratio = dialogue.wall / std::max(boucle.wall, 0.001);
            std::printf("fill dialog over %d articles of one client:\n", kArticles);
            std::printf("  bare loop                    %9.1f ms (%.1f cpu)\n", boucle.wall, boucle.cpu);
            std::printf("  \"Exécuter...\"               %9.1f ms (%.1f cpu)\n", dialogue.wall, dialogue.cpu);
            std::printf("    ratio to the bare loop     %9.3f   (target <= 2.0: %s)\n", ratio,
                        ratio <= 2 ? "met" : "MISSED");
            ok = ok && memes && ratio <= 2;
            return ok ? 0 : 1;
        },
        RemplissageRemises());
}
