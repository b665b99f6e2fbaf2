// The stock figures an editor's save reads for its lines, counted on the wire (the client
// library's entry points wrapped for the test): one statement for all the lines and stores of a
// large sale, whether the session may sell below stock or the checks before saving need them.

#include "data/KvPgLib.h"
#include "documents/CheckValidationDocArt.h"
#include "tests/documents/DocArtTestSupport.h"

#include <QtCore/QByteArray>
#include <map>
#include <string>

namespace {

// Counts the statements sent whose text reads the lines' stock (the dossier's calmvtstockart
// functions), by wrapping the client library's entry points while it lives.
class TCompteurLectures {
public:
    TCompteurLectures() {
        FOrigine = Pq;
        Actif = this;
        Pq.PQprepare = &Preparer;
        Pq.PQsendPrepare = &EnvoyerPreparation;
        Pq.PQexecPrepared = &ExecuterPrepare;
        Pq.PQsendQueryPrepared = &EnvoyerPrepare;
        Pq.PQexecParams = &ExecuterParams;
        Pq.PQexec = &Executer;
        Pq.PQsendQuery = &Envoyer;
    }
    ~TCompteurLectures() {
        Pq = FOrigine;
        Actif = nullptr;
    }
    TCompteurLectures(const TCompteurLectures &) = delete;
    TCompteurLectures &operator=(const TCompteurLectures &) = delete;

    int Lectures() const { return FLectures; }

private:
    static inline TCompteurLectures *Actif = nullptr;

    void Noter(const char *ASql) {
        if (ASql && QByteArray(ASql).toLower().contains("calmvtstockart"))
            ++FLectures;
    }
    void NoterPrepare(const char *ANom) {
        const auto it = FPreparees.find(ANom ? ANom : "");
        if (it != FPreparees.end())
            Noter(it->second.c_str());
    }
    static PGresult *Preparer(PGconn *c, const char *nom, const char *sql, int n, const Oid *types) {
        Actif->FPreparees[nom ? nom : ""] = sql ? sql : "";
        return Actif->FOrigine.PQprepare(c, nom, sql, n, types);
    }
    static int EnvoyerPreparation(PGconn *c, const char *nom, const char *sql, int n, const Oid *types) {
        Actif->FPreparees[nom ? nom : ""] = sql ? sql : "";
        return Actif->FOrigine.PQsendPrepare(c, nom, sql, n, types);
    }
    static PGresult *ExecuterPrepare(PGconn *c, const char *nom, int n, const char *const *valeurs,
                                     const int *longueurs, const int *formats, int format) {
        Actif->NoterPrepare(nom);
        return Actif->FOrigine.PQexecPrepared(c, nom, n, valeurs, longueurs, formats, format);
    }
    static int EnvoyerPrepare(PGconn *c, const char *nom, int n, const char *const *valeurs,
                              const int *longueurs, const int *formats, int format) {
        Actif->NoterPrepare(nom);
        return Actif->FOrigine.PQsendQueryPrepared(c, nom, n, valeurs, longueurs, formats, format);
    }
    static PGresult *ExecuterParams(PGconn *c, const char *sql, int n, const Oid *types,
                                    const char *const *valeurs, const int *longueurs, const int *formats,
                                    int format) {
        Actif->Noter(sql);
        return Actif->FOrigine.PQexecParams(c, sql, n, types, valeurs, longueurs, formats, format);
    }
    static PGresult *Executer(PGconn *c, const char *sql) {
        Actif->Noter(sql);
        return Actif->FOrigine.PQexec(c, sql);
    }
    static int Envoyer(PGconn *c, const char *sql) {
        Actif->Noter(sql);
        return Actif->FOrigine.PQsendQuery(c, sql);
    }

    TLibPqApi FOrigine;
    std::map<std::string, std::string> FPreparees;
    int FLectures = 0;
};

class LectureStockEnregistrementTest : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql(QStringLiteral("insert into catstock (id, categorie) values (:id, 'Stock')"), stock);
    }

    // A sales editor over the stock category, negative stock allowed or not.
    TFrBaseDocArt *Editeur(bool AStockNegatif) {
        const TGUID cat = Categorie(1);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update catfacture set flgstknegatif = :n where id = :id"), true);
        q->ParamByName(QStringLiteral("n"))->SetAsBoolean(AStockNegatif);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        q->Execute();
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        p.SetCatStock(stock);
        window = TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        QCoreApplication::processEvents();
        TFrBaseDocArt *f = static_cast<TFoKvDocArt *>(window.data())->Frame();
        if (f && Lignes(f).State() == dsInsert)
            Lignes(f).Cancel();
        return f;
    }

    // `ANombre` stockable articles with 50 in the store each, coded `APrefixe` and their number.
    std::vector<TGUID> ArticlesEnStock(const char *APrefixe, int ANombre) {
        std::vector<TGUID> r;
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into mvtstockart (catstock_id, codeperiode_id, mag_id, codeart_id, datemvt, "
                "quantite, prixunit, coutunit) values (:s, :per, :m, :a, timestamp '2000-01-01', 50, "
                "10, 10)"),
            true);
        for (int i = 1; i <= ANombre; ++i) {
            r.push_back(Article((QByteArray(APrefixe) + QByteArray::number(i)).constData()));
            q->ParamByName(QStringLiteral("s"))->SetAsGuid(stock);
            q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
            q->ParamByName(QStringLiteral("m"))->SetAsGuid(magasin);
            q->ParamByName(QStringLiteral("a"))->SetAsGuid(r.back());
            q->Execute();
        }
        return r;
    }

    const TGUID stock = TGUID::New();
};

TEST_F(LectureStockEnregistrementTest, ALargeSaleReadsItsLinesStockInOneStatement) {
    const struct {
        const char *nom, *prefixe;
        bool stockNegatif;
        double quantite;
        bool enregistre;
    } cas[] = {
        {"negative stock allowed: the totals' figures alone", "N", true, 2, true},
        // the checks before saving take the figures the save's totals just read
        {"the stock checked before saving", "C", false, 2, true},
        {"a sale short of stock refused", "R", false, 60, false},
    };
    const int lignes = 300;
    // counted from the first editor's opening: a statement is prepared once and sent again
    TCompteurLectures compteur;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const std::vector<TGUID> articles = ArticlesEnStock(c.prefixe, lignes);
        TFrBaseDocArt *f = Editeur(c.stockNegatif);
        ASSERT_NE(f, nullptr);
        for (const TGUID &a : articles)
            Ligne(f, a, c.quantite, 100);
        ASSERT_EQ(Lignes(f).RecordCount(), lignes);
        const int avant = compteur.Lectures();
        const qsizetype questions = prompts.Asked().size();
        EXPECT_EQ(f->SauverFiche(), c.enregistre);
        EXPECT_EQ(compteur.Lectures() - avant, 1);
        EXPECT_EQ(prompts.Asked().size() - questions, c.enregistre ? 0 : 1);
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select count(*) from listfacture l join facture d on d.id = l.codefact_id "
                           "where l.codeart_id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(articles.back());
        q->Execute();
        EXPECT_EQ(q->AsInt64(0), c.enregistre ? 1 : 0);
    }
}

// The stock a check needs is read again when nothing read it in the same pass: goods that another
// session sold meanwhile stop the sale.
TEST_F(LectureStockEnregistrementTest, TheChecksReadTheStockAgainAfterTheEventLoopRan) {
    const std::vector<TGUID> articles = ArticlesEnStock("R", 1);
    TFrBaseDocArt *f = Editeur(false);
    ASSERT_NE(f, nullptr);
    Ligne(f, articles.front(), 30, 100);
    f->ActualiseMontants();
    QCoreApplication::processEvents();
    Sql(QStringLiteral("update mvtstockart set quantite = 10 where codeart_id = :id"), articles.front());
    TCheckValidationDocArt check(f, f->modListfact());
    EXPECT_FALSE(check.VerifierLignes());
}

} // namespace
