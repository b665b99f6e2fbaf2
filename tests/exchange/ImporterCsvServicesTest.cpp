/*
 * Checks how the import window is opened: from the tools command, from a screen that declares its
 * fields, and from a document frame with a built-in script. The window comes from a factory held
 * in Tkv7ImporterCsv::FabriqueFenetre, and TFenetreNotee swaps in one that notes the importer's
 * state in vue and shows nothing. The notes are taken during the call, so they can be read as soon
 * as the command returns. The pendant hook then acts on the importer as a user of the window
 * might.
 */
#include "data/KvPgConnectionAccessor.h"
#include "exchange/Kv7ImporterCsv.h"
#include "framework/documents/ServicesDocuments.h"
#include "shell/actions/ImporterCsvChamps.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/framework/DocFrameFixture.h"

#include <gtest/gtest.h>

namespace {

// What the import window was shown with.
struct TFenetreVue {
    // Not owned. What the tests compare after the call is copied into the lists below.
    Tkv7ImporterCsv *importer = nullptr;
    QWidget *owner = nullptr;
    bool setup = false;
    int fois = 0;
    QStringList champs;
    QList<QVariant> valeurs;
    TKvPgDataBase *db = nullptr;
};

// Installs a window that notes what it was given, for the life of the object.
class TFenetreNotee {
public:
    TFenetreNotee() {
        // The lambda holds this, so the object must not move while installed; the destructor takes
        // the lambda out again.
        Tkv7ImporterCsv::FabriqueFenetre() = [this](Tkv7ImporterCsv &i, QWidget *o, bool s) {
            vue.importer = &i;
            vue.owner = o;
            vue.setup = s;
            ++vue.fois;
            vue.db = i.Database();
            // The lists describe the last opening, while fois goes on counting.
            vue.champs.clear();
            vue.valeurs.clear();
            for (int k = 0; k < i.Fields().Count(); ++k) {
                const TCollectionField *f = i.Fields()[k];
                // An entry reads table.field:roles, with a final = for a constant. Roles are a sum
                // of bits: InsUpd is 8 and Key 16, so a field with both shows 24.
                vue.champs << f->Table + u'.' + f->FieldName + u':' + QString::number(f->UpdKInd()) +
                                  (f->Constante() ? QStringLiteral("=") : QString());
                vue.valeurs << f->Value();
            }
            // Runs after the notes are taken, so what it changes in the importer shows at the next
            // opening.
            if (pendant)
                pendant(i);
        };
    }
    ~TFenetreNotee() { Tkv7ImporterCsv::FabriqueFenetre() = FAvant; }
    // This initializer runs before the constructor body, so it keeps the factory that was
    // installed before the fake one.
    const Tkv7ImporterCsv::TFabriqueFenetre FAvant = Tkv7ImporterCsv::FabriqueFenetre();
    TFenetreVue vue;
    std::function<void(Tkv7ImporterCsv &)> pendant;
};

TEST(ImporterCsvServices, ToolsCommandAndDeclaredFields) {
    TKvPgDataBase db;
    { // Without the import window: the notice that it is coming.
        const Tkv7ImporterCsv::TFabriqueFenetre installee = Tkv7ImporterCsv::FabriqueFenetre();
        Tkv7ImporterCsv::FabriqueFenetre() = {};
        TScriptedPrompts prompts;
        ServicesCommandes().ImporterCsv(&db);
        // Put back before the ASSERT, which on failure leaves the test and would leave the factory
        // empty for later ones.
        Tkv7ImporterCsv::FabriqueFenetre() = installee;
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("La fonctionnalité \"Import de fichiers CSV\" est en cours "
                                 "de migration vers VELMOR7 (PostgreSQL)."));
    }
    TFenetreNotee fenetre;
    ServicesCommandes().ImporterCsv(&db);
    EXPECT_EQ(fenetre.vue.fois, 1);
    EXPECT_TRUE(fenetre.vue.setup);
    EXPECT_EQ(fenetre.vue.owner, nullptr);
    EXPECT_EQ(fenetre.vue.db, &db);
    EXPECT_TRUE(fenetre.vue.champs.isEmpty());

    // A screen's fields and fixed values become the script and its constants.
    TDefinitionImporterCsv d;
    d.Ajouter(QStringLiteral("artfour"), QStringLiteral("codeart_id"), UpdKinds({Upd_InsUpd, Upd_Key}),
              QStringLiteral("CODEART"), QStringLiteral("article"), QStringLiteral("codearticle"));
    d.Ajouter(QStringLiteral("artfour"), QStringLiteral("reference"), UpdKinds({Upd_InsUpd}),
              QStringLiteral("REF"));
    const TGUID art = TextToGuid(QStringLiteral("0b7e5f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b"));
    // codeart_id is already declared with roles 24, so the constant gives that field its value
    // instead of adding another: it keeps its place and its 24, and gains the =.
    d.AddConstante(QStringLiteral("artfour"), QStringLiteral("codeart_id"), QStringLiteral("Codeart"), {}, {},
                   UpdKinds({Upd_Key}), QVariant::fromValue(art));
    // Not declared above, so it becomes a third field, with Key alone: 16.
    d.AddConstante(QStringLiteral("artfour"), QStringLiteral("codecli_id"), QStringLiteral("Codecli"), {}, {},
                   UpdKinds({Upd_Key}), QStringLiteral("x"));
    ServicesCommandes().ImporterCsvChamps(&db, d);
    EXPECT_FALSE(fenetre.vue.setup);
    EXPECT_EQ(fenetre.vue.db, &db);
    EXPECT_EQ(fenetre.vue.champs,
              (QStringList{QStringLiteral("artfour.codeart_id:24="), QStringLiteral("artfour.reference:8"),
                           QStringLiteral("artfour.codecli_id:16=")}));
    EXPECT_EQ(fenetre.vue.valeurs[0], QVariant(QStringLiteral("0b7e5f3a-1c2d-4e5f-8a9b-0c1d2e3f4a5b")));
    EXPECT_EQ(fenetre.vue.valeurs[2], QVariant(QStringLiteral("x")));
}

// A document editor with a built-in script that counts the runs of its importer.
class TFrDocImport : public TFrDocEssai {
public:
    using TFrDocEssai::TFrDocEssai;
    QByteArray ImporterCsvScript() const override {
        return "object ImporterCsv: Tkv7ImporterCsv\r\n"
               "  Database = Datafact.IbFacturation\r\n"
               "  Fields = <\r\n"
               "    item\r\n"
               "      FieldName = 'QUANTITE'\r\n"
               "      Table = 'LISTFACTURE'\r\n"
               "      UpdKInd = [Upd_Insert]\r\n"
               "    end>\r\n"
               "end\r\n";
    }
    void ImporterCsvImporterJobBegin() override { suivi << QStringLiteral("debut"); }
    void ImporterCsvImporterJobEnd(int ASucc) override { suivi << QStringLiteral("fin %1").arg(ASucc); }
    QStringList suivi;
};

class TfoDocImport : public TfoCustomDocument {
public:
    using TfoCustomDocument::TfoCustomDocument;
    // The static_cast to TFrDocImport in the test relies on this class being the one returned.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrDocImport>();
    }
};

class ImporterCsvDocument : public DocFrameFixture {};

TEST_F(ImporterCsvDocument, TheFrameKeepsItsImporterWithItsScript) {
    TDocInfoParams p;
    p.ChangeCat(Categorie(1));
    p.SetCodePeriode(periode);
    window = TFoBase::Create<TfoDocImport>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    QCoreApplication::processEvents();
    auto *f = static_cast<TFrDocImport *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
    TFenetreNotee fenetre;
    fenetre.pendant = [](Tkv7ImporterCsv &i) {
        // The row source returns false at once, so no line is imported, yet the begin and end
        // notices still come, the latter with 0.
        i.ExecuterImport({}, [](std::vector<QVariant> &) { return false; });
        i.AddConstante(QStringLiteral("LISTFACTURE"), QStringLiteral("REMISE"), QStringLiteral("Remise"), {},
                       {}, UpdKinds({Upd_Insert}), 5);
    };
    f->btcsvClick();
    EXPECT_EQ(fenetre.vue.owner, f);
    EXPECT_FALSE(fenetre.vue.setup);
    EXPECT_EQ(fenetre.vue.db, GetFactDatabase());
    // REMISE is absent although pendant has added it by now, because the fields were noted before.
    EXPECT_EQ(fenetre.vue.champs, QStringList{QStringLiteral("LISTFACTURE.QUANTITE:1")});
    EXPECT_EQ(fenetre.vue.importer->objectName(), QStringLiteral("ImporterCsv"));
    EXPECT_EQ(f->suivi, (QStringList{QStringLiteral("debut"), QStringLiteral("fin 0")}));
    // The second import finds the same importer, with what the first one left it.
    Tkv7ImporterCsv *premier = fenetre.vue.importer;
    // Otherwise the second opening would run the import and add the constant again.
    fenetre.pendant = nullptr;
    f->btcsvClick();
    EXPECT_EQ(fenetre.vue.importer, premier);
    // Reading the built-in script again would have replaced the fields and lost REMISE, so its
    // presence shows that the click did not reload it.
    EXPECT_EQ(fenetre.vue.champs, (QStringList{QStringLiteral("LISTFACTURE.QUANTITE:1"),
                                               QStringLiteral("LISTFACTURE.REMISE:1=")}));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

} // namespace
