#pragma once
// The article document editor opened over a fresh dossier, with the articles, categories and
// payment modes the footer and the checks need, and lines typed as the grid would type them.

#include "data/KvMetadataRegistry.h"
#include "documents/FrBaseDocArt.h"
#include "documents/ModuleListFacture.h"
#include "kit/Kv7EditMontant.h"
#include "tests/framework/DocFrameFixture.h"

class DocArtFixture : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin("TRUNCATE listfacture, article, catarticle, lot, listprix, lien_marque CASCADE");
        GetRegistry()->LoadFromDatabase();
    }

    // An article of a stockable kind (1) or of a service kind.
    // A live code is unique within its kind: an article made again with a code takes it over from
    // the one a previous case made (that one goes to the bin).
    TGUID Article(const char *code, int typeArticle = 1) {
        const TGUID cat = TGUID::New(), id = TGUID::New();
        auto retrait =
            TKvPgSql::CreateWrite(QStringLiteral("update article set datesuppression = now() where "
                                                 "codearticle = :code and typex = :t and "
                                                 "datesuppression is null"),
                                  true);
        retrait->ParamByName(QStringLiteral("code"))->SetAsString(QString::fromUtf8(code));
        retrait->ParamByName(QStringLiteral("t"))->SetAsInteger(typeArticle);
        retrait->Execute();
        auto c = TKvPgSql::CreateWrite(
            QStringLiteral("insert into catarticle (id, categorie, typex) values (:id, 'Catégorie', :t)"),
            true);
        c->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        c->ParamByName(QStringLiteral("t"))->SetAsInteger(typeArticle);
        c->Execute();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into article (id, codecat_id, typex, codearticle, "
                                                 "designation) values (:id, :cat, :t, :code, "
                                                 "'Désignation ' || :code)"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typeArticle);
        q->ParamByName(QStringLiteral("code"))->SetAsString(QString::fromUtf8(code));
        q->Execute();
        return id;
    }

    // A payment mode paid in cash or into a treasury account.
    TGUID Mode(const char *nom, bool especes, bool compte) {
        const TGUID id = Reglement(nom, compte);
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("update reglement set especes = :e where id = :id"), true);
        q->ParamByName(QStringLiteral("e"))->SetAsBoolean(especes);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        return id;
    }

    TFrBaseDocArt *OuvrirArt(const TGUID &cat, const TGUID &doc = TGUID(), const TGUID &mode = TGUID()) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        p.SetCodereglement(mode);
        window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        QCoreApplication::processEvents();
        TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(window.data())->Frame();
        if (f && Lignes(f).State() == dsInsert)
            Lignes(f).Cancel();
        return f;
    }

    static TKvPgDataSet &Lignes(TFrBaseDocArt *f) { return *f->modListfact()->listfacture(); }
    static double Entete(TFrBaseDocArt *f, const char *champ) {
        return f->ModFact()->Facture()->FieldByName(QLatin1String(champ))->AsFloat();
    }
    // What a footer amount editor shows as computed.
    static double Pied(TFrBaseDocArt *f, const char *nom) {
        auto *m = f->findChild<TKv7CustomEditMontant *>(QLatin1String(nom));
        return m ? m->Properties().ValueCalculated() : qQNaN();
    }

    // An article on a new line at that quantity, price and VAT rate, computed as the grid does.
    static void Ligne(TFrBaseDocArt *f, const TGUID &art, double quantite, double prix, double tva = 0) {
        ASSERT_TRUE(f->modListfact()->InsertOrUpdateArt(art, TGUID(), TGUID(), quantite, true, false));
        TKvPgDataSet &ds = Lignes(f);
        if (ds.State() == dsBrowse)
            ds.Edit();
        ds.FieldByName(QStringLiteral("prixuht"))->SetAsFloat(prix);
        ds.FieldByName(QStringLiteral("tva"))->SetAsFloat(tva);
        f->modListfact()->calculHorizontal();
        ds.Post();
    }

    void Sql(const QString &sql, const TGUID &id) {
        auto q = TKvPgSql::CreateWrite(sql, true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
    }

    const TGUID magasin = TGUID::New();
};
