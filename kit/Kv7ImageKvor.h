#pragma once
// Tkv7ImageKvor: the painted banner of the about window. Three colour-gradient triangles and two
// diagonal lines in the colours of the current skin, then a title, a version line, up to four
// description lines and a copyright line, right-aligned. The colours are taken from the skin at
// the first paint and again at every skin change; without a skin they stay black.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

class QPainter;

class Tkv7ImageKvor : public QWidget {
public:
    explicit Tkv7ImageKvor(QWidget *AOwner = nullptr);
    ~Tkv7ImageKvor() override;

    // Vertex indexes (0, 1, 2) of the three triangles.
    int index11() const { return Findex11; }
    void Setindex11(int v) { SetIndex(Findex11, v); }
    int index12() const { return Findex12; }
    void Setindex12(int v) { SetIndex(Findex12, v); }
    int index13() const { return Findex13; }
    void Setindex13(int v) { SetIndex(Findex13, v); }
    int index21() const { return Findex21; }
    void Setindex21(int v) { SetIndex(Findex21, v); }
    int index22() const { return Findex22; }
    void Setindex22(int v) { SetIndex(Findex22, v); }
    int index23() const { return Findex23; }
    void Setindex23(int v) { SetIndex(Findex23, v); }
    int index31() const { return Findex31; }
    void Setindex31(int v) { SetIndex(Findex31, v); }
    int index32() const { return Findex32; }
    void Setindex32(int v) { SetIndex(Findex32, v); }
    int index33() const { return Findex33; }
    void Setindex33(int v) { SetIndex(Findex33, v); }

    const QString &titre() const { return ftitre; }
    void Settitre(const QString &v) { SetTexte(ftitre, v); }
    const QString &version() const { return fversion; }
    void Setversion(const QString &v) { SetTexte(fversion, v); }
    const QString &description1() const { return fdescription1; }
    void Setdescription1(const QString &v) { SetTexte(fdescription1, v); }
    const QString &description2() const { return fdescription2; }
    void Setdescription2(const QString &v) { SetTexte(fdescription2, v); }
    const QString &description3() const { return fdescription3; }
    void Setdescription3(const QString &v) { SetTexte(fdescription3, v); }
    const QString &description4() const { return fdescription4; }
    void Setdescription4(const QString &v) { SetTexte(fdescription4, v); }
    const QString &copyright() const { return fcopyright; }
    void Setcopyright(const QString &v) { SetTexte(fcopyright, v); }

    // Called at the start of every paint, before anything is drawn.
    std::function<void(QObject *Sender)> OnPaint;

    void afficher() { update(); }
    // The date of the program file as "yyyy.mm.dd"; "Error" when it cannot be read.
    static QString GetVersion();

    // Takes the colours of the current skin (nothing changes without a skin).
    void LoadSkinColors();
    void SkinChanged();

    // Where the text lines of the last paint were drawn (tests and layout checks).
    struct TLigne {
        QString Texte;
        QRect Rect;
    };
    const QList<TLigne> &LignesDessinees() const { return FLignes; }

    QColor TitleColor() const { return FTitleColor; }
    QColor TextColor() const { return FTextColor; }

    // Paints the banner on any painter of the control's size.
    void Dessiner(QPainter &APainter);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void SetIndex(int &AField, int v);
    void SetTexte(QString &AField, const QString &v);
    void FillTriangle(QPainter &p, const QColor &AStart, const QColor &AEnd, const QPoint (&APoints)[3],
                      int i1, int i2, int i3);
    void DrawTextLine(QPainter &p, const QString &AText, int ASize, const QColor &AColor, bool AShadow);

    void AppliquerCouleurs();
    QColor FGradientStartColor1{Qt::black}, FGradientEndColor1{Qt::black};
    QColor FGradientStartColor2{Qt::black}, FGradientEndColor2{Qt::black};
    int Findex11 = 0, Findex23 = 0, Findex21 = 0, Findex12 = 0, Findex13 = 0, Findex22 = 0;
    QColor FGradientStartColor3{Qt::black}, FGradientEndColor3{Qt::black};
    int Findex32 = 0, Findex33 = 0, Findex31 = 0;
    QColor FLineColor{Qt::black}, FTextColor{Qt::black}, FCopyrightColor{Qt::black}, FTitleColor{Qt::black};
    QString fversion, ftitre, fdescription2, fdescription3, fdescription1, fdescription4, fcopyright;
    QColor FVersionColor{Qt::black};
    bool FFirstTime = true;
    int CurPos = 0;
    int FEcouteur = -1;
    QList<TLigne> FLignes;
};
