#pragma once
// A fresh dossier with what the lines module reads: article categories, articles, documents,
// lines, lots, stock movements and link categories written straight into the tables, and a lines
// module on parameters of a category of the wanted kind.

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/DateTime.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <memory>
#include <vector>

// A value bound to a parameter: a GUID (the empty one binds NULL), a number, an integer or a text.
struct TValeurSql {
    TValeurSql(const TGUID &g) : sorte(0), guid(g) {}                    // NOLINT: implicit by design
    TValeurSql(double d) : sorte(1), nombre(d) {}                        // NOLINT: implicit by design
    TValeurSql(int i) : sorte(2), entier(i) {}                           // NOLINT: implicit by design
    TValeurSql(const char *t) : sorte(3), texte(QString::fromUtf8(t)) {} // NOLINT: implicit by design
    int sorte;
    TGUID guid;
    double nombre = 0;
    int entier = 0;
    QString texte;
};

// What an article of the fixture carries; zero fields stay at the column defaults.
struct TArticleEssai {
    const char *code = "ART";
    int typeart = 1; // stockable
    double qutcarton = 0;
    double tvavente = 0, tvaachat = 0;
    TGUID codetvavente = TGUID(), codetvaachat = TGUID();
    double puaref = 0, puarefdevise = 0;
    double qutgratuite = 0;
};

class LignesTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin(
            "TRUNCATE listfacture, article, catarticle, lot, lien_marque, artfour, listprix, mvtstockart, "
            "facture, "
            "lienfact, lienfactmvt, grp_liaison, cattva, catlienfacture, doclienfacture CASCADE");
        periode = TGUID::New();
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = periode;
        GetRegistry()->LoadFromDatabase();
    }
    void TearDown() override {
        module.reset();
        entete.reset();
        params.reset();
        SessionRights::SetNoSession();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }

    void Exec(const QString &sql, const std::vector<TValeurSql> &valeurs = {}) {
        auto q = TKvPgSql::CreateWrite(sql, true);
        for (size_t i = 0; i < valeurs.size(); ++i) {
            TKvPgParam *p = q->ParamByName(QStringLiteral("p%1").arg(i + 1));
            const TValeurSql &v = valeurs[i];
            switch (v.sorte) {
            case 0:
                p->SetAsGuid(v.guid);
                break;
            case 1:
                p->SetAsDouble(v.nombre);
                break;
            case 2:
                p->SetAsInteger(v.entier);
                break;
            default:
                p->SetAsString(v.texte);
            }
        }
        q->Execute();
    }
    void Exec(const char *sql, const std::vector<TValeurSql> &valeurs = {}) {
        Exec(QString::fromUtf8(sql), valeurs);
    }

    // A document category of that kind; `set` is the SET list of an UPDATE run on it afterwards.
    TGUID Categorie(int typex, const char *set = nullptr) {
        const TGUID id = TGUID::New();
        Exec("insert into catfacture (id, categorie, typex) values (:p1, 'Essai', :p2)", {id, typex});
        if (set)
            Exec(QStringLiteral("update catfacture set %1 where id = :p1").arg(QString::fromUtf8(set)), {id});
        return id;
    }

    // A live code is unique within its kind: an article made again with a code takes it over from
    // the one a previous case made (that one goes to the bin).
    TGUID Article(const TArticleEssai &a = {}) {
        const TGUID cat = TGUID::New(), id = TGUID::New();
        Exec("update article set datesuppression = now() where codearticle = :p1 and typex = :p2 and "
             "datesuppression is null",
             {a.code, a.typeart});
        Exec("insert into catarticle (id, categorie, typex) values (:p1, 'Catégorie', :p2)",
             {cat, a.typeart});
        Exec("insert into article (id, codecat_id, typex, codearticle, designation, qutcarton, tvavente, "
             "tvaachat, "
             "codetvavente_id, codetvaachat_id, puaref, puarefdevise, qutgratuite) values (:p1, :p2, :p3, "
             ":p4, "
             "'Désignation ' || :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12)",
             {id, cat, a.typeart, a.code, a.qutcarton, a.tvavente, a.tvaachat, a.codetvavente, a.codetvaachat,
              a.puaref, a.puarefdevise, a.qutgratuite});
        return id;
    }

    TGUID Document(int typex, const TGUID &cat = TGUID()) {
        const TGUID id = TGUID::New();
        Exec("insert into facture (id, typex, codecat_id, codeperiode_id) values (:p1, :p2, :p3, :p4)",
             {id, typex, cat, periode});
        return id;
    }

    // A stored line; `set` completes it (an UPDATE's SET list).
    TGUID Ligne(const TGUID &doc, int typex, const TGUID &art, double quantite, const char *set = nullptr) {
        const TGUID id = TGUID::New();
        Exec("insert into listfacture (id, codefact_id, typex, codeart_id, quantite) values (:p1, :p2, :p3, "
             ":p4, "
             ":p5)",
             {id, doc, typex, art, quantite});
        if (set)
            Exec(QStringLiteral("update listfacture set %1 where id = :p1").arg(QString::fromUtf8(set)),
                 {id});
        return id;
    }

    // A lines module on a category; its document is `doc` (empty: a new document).
    TKvModuleListFacture &Module(const TGUID &cat, int typeListe, const TGUID &doc = TGUID()) {
        module.reset();
        entete.reset();
        params = std::make_unique<TDocInfoParams>();
        params->ChangeCat(cat);
        params->SetId(doc);
        params->SetCodePeriode(periode);
        entete = std::make_unique<TKvModuleFacture>();
        entete->infoparams = params.get();
        module = std::make_unique<TKvModuleListFacture>(nullptr, params.get());
        module->modFact = entete.get();
        module->SetTypeListfact(typeListe);
        return *module;
    }

    // Opens the lines of the module's document.
    void Ouvrir() {
        TKvPgDataSet &ds = *module->listfacture();
        ds.Close();
        ds.ParamByName(QStringLiteral("TYPELISTFACT"))->SetAsInteger(module->TypeListfact());
        ds.ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(params->Id());
        ds.Open();
    }

    TKvPgDataSet &Lignes() { return *module->listfacture(); }
    double N(const char *champ) { return Lignes().FieldByName(QString::fromLatin1(champ))->AsFloat(); }
    int I(const char *champ) { return Lignes().FieldByName(QString::fromLatin1(champ))->AsInteger(); }
    TGUID G(const char *champ) { return Lignes().FieldByName(QString::fromLatin1(champ))->AsGuid(); }
    QString S(const char *champ) { return Lignes().FieldByName(QString::fromLatin1(champ))->AsString(); }

    // One value of every line, in dataset order.
    std::vector<double> Colonne(const char *champ) {
        std::vector<double> v;
        module->ScanRecords([&] { v.push_back(N(champ)); });
        return v;
    }

    TGUID periode;
    std::unique_ptr<TDocInfoParams> params;
    std::unique_ptr<TKvModuleFacture> entete;
    std::unique_ptr<TKvModuleListFacture> module;
};
