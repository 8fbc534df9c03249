// Draws every picture that Orvella carries and writes it into the folder named
// on the command line (the project's resources/). Run it with
// QT_QPA_PLATFORM=offscreen; the logo wants the URW Gothic face of
// fonts-urw-base35. Each picture comes at its designed size and at twice
// that, named NAME@2x as Qt looks for it on a screen scaled by two.

#include <QConicalGradient>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{

// The grey of the tile's long middle stretch. TileColour fades into and out of it, and DrawFace
// fills its whole ground with it, so a change here moves both together.
const QColor TileFlat(246, 246, 246);

// Set once by main before the first picture is saved; OutPath puts it in front of each name.
QString OutputFolder;
// Raised by Report and not lowered again. main turns it into the exit status, so a picture that
// fails does not keep the later ones from being drawn.
bool AnyWriteFailed = false;

QColor Mix(const QColor &A, const QColor &B, double T)
{
    return QColor(qRound(A.red() + (B.red() - A.red()) * T),
                  qRound(A.green() + (B.green() - A.green()) * T),
                  qRound(A.blue() + (B.blue() - A.blue()) * T),
                  qRound(A.alpha() + (B.alpha() - A.alpha()) * T));
}

QColor WithAlpha(QColor Colour, int Alpha)
{
    Colour.setAlpha(Alpha);
    return Colour;
}

// The window paints this tile from its top edge, so every picture that sits
// on it borrows the colours of the rows it covers.
QColor TileColour(int Row)
{
    // The tile has rows 0 to 329, so this makes its first and last rows white. Rows outside the
    // tile get the same white, so a caller may ask for them without a check.
    if (Row <= 0 || Row >= 329)
        return Qt::white;
    // Row 1 gives T 0 and row 39 gives T 38/38 = 1, so the fade ends exactly on the flat grey and
    // no step shows at row 40.
    if (Row <= 39)
        return Mix(QColor(232, 233, 231), TileFlat, (Row - 1) / 38.0);
    if (Row <= 290)
        return TileFlat;
    // Row 291 is 1/38 of the way to the darker grey and row 328 is all the way there, just before
    // the white last row.
    return Mix(TileFlat, QColor(233, 233, 232), (Row - 290) / 38.0);
}

QImage NewCanvas(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and a format starts with undefined pixels, so the fill must come
    // before any painting.
    Image.fill(Qt::transparent);
    return Image;
}

// Width and Height in the window's points; Scale pixels to a point. A row of
// the tile at Scale 2 is two pixel rows of one colour, so the pictures on it
// take their colours the same way.
QImage TileBackedCanvas(int Width, int Height, int FirstTileRow, int Scale)
{
    QImage Image(Width * Scale, Height * Scale, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < Image.height(); ++Y)
    {
        // Integer division gives the pixel rows of one point the same tile row: at Scale 2, pixel
        // rows 0 and 1 both take FirstTileRow. The tile's colours are opaque, so the plain value
        // can go straight into a premultiplied image.
        const QRgb Colour = TileColour(Y / Scale + FirstTileRow).rgba();
        for (int X = 0; X < Image.width(); ++X)
            Image.setPixel(X, Y, Colour);
    }
    return Image;
}

// Scale lets the drawing code work in design units while the device has more pixels; it is set
// last and stays for the whole painting. The caller owns both painter and device, and ends the
// painter before it hands the image on.
void StartPainter(QPainter &Painter, QPaintDevice &Device, double Scale = 1)
{
    Painter.begin(&Device);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.setRenderHint(QPainter::TextAntialiasing);
    Painter.scale(Scale, Scale);
}

QString ScaledName(const QString &Name, int Scale)
{
    if (Scale == 1)
        return Name;
    const int Dot = Name.lastIndexOf(QLatin1Char('.'));
    return Name.left(Dot) + QStringLiteral("@%1x").arg(Scale) + Name.mid(Dot);
}

QString OutPath(const QString &Name)
{
    const QString Path = OutputFolder + QLatin1Char('/') + Name;
    // Names may carry a subfolder, such as tray/0.png, and the image writers do not create folders
    // themselves. The result is not checked here: a folder that cannot be made shows up as a
    // failed write in Report.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    return Path;
}

// A failure is printed and remembered but does not end the run, so a single run names all the
// pictures that could not be written.
void Report(const QString &Name, bool Ok, const QString &Error = {})
{
    if (Ok)
    {
        std::printf("wrote %s\n", qPrintable(Name));
        return;
    }
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(Name), qPrintable(Error));
    AnyWriteFailed = true;
}

void SavePng(const QImage &Image, const QString &Name, bool Opaque = false)
{
    // Opaque drops the alpha channel, which suits the tile because it covers its whole area. Other
    // pictures go from premultiplied to straight alpha, the form in which PNG stores colours.
    const QImage Out = Opaque ? Image.convertToFormat(QImage::Format_RGB888)
                              : Image.convertToFormat(QImage::Format_ARGB32);
    QImageWriter Writer(OutPath(Name), "png");
    Report(Name, Writer.write(Out), Writer.errorString());
}

// JPEG has no alpha, so the image must already have an opaque ground, as the tile-backed canvases
// and the face do. A transparent canvas would lose its transparency here.
void SaveJpeg(const QImage &Image, const QString &Name, bool Progressive)
{
    QImageWriter Writer(OutPath(Name), "jpeg");
    // JPEG is lossy; a quality near the top of the 0 to 100 range keeps the ground of a picture
    // close to the tile colours it has to meet at its edges.
    Writer.setQuality(97);
    Writer.setOptimizedWrite(true);
    Writer.setProgressiveScanWrite(Progressive);
    Report(Name, Writer.write(Image.convertToFormat(QImage::Format_RGB888)), Writer.errorString());
}

// ---------------------------------------------------------------- the disc

struct TDiscStyle
{
    // When false, one broad pale ring stands in for the grooves, for discs too small to show them
    // apart.
    bool Grooves = true;
    // The shadow reaches beyond the disc's radius, by 5% of it or at least 2 units, and is shifted
    // down and to the right. The caller has to leave room for it.
    bool Shadow = true;
    // A share of the disc's radius. It also decides where the grooves and the sheen begin, since
    // both start a little outside the label.
    double LabelRatio = 0.35;
    // Also a share of the radius; 0 leaves the label whole.
    double HoleRatio = 0.05;
    // Each angle is where a band of sheen is brightest. The first entry is painted stronger than
    // the rest, so their order matters.
    QList<double> SheenAngles; // degrees, counter-clockwise from 3 o'clock
    // SVG has no conical gradient: the sheen is then laid as thin wedges.
    bool WedgeSheen = false;
};

// The sheen's brightness across its 60 degrees, as a share of its peak.
double SheenShare(double Degrees)
{
    // Pairs of degrees and share. They match the stops of the conical gradient in DrawDisc, where
    // 0.055 of a turn is 19.8 degrees and 0.115 is 41.4; change both together or the SVG icon will
    // differ from the PNG ones.
    const double Stops[][2] = {{0, 0}, {19.8, 0.25}, {30, 1}, {41.4, 0.25}, {63.6, 0}};
    for (int I = 1; I < 5; ++I)
    {
        if (Degrees <= Stops[I][0])
        {
            // Linear between two stops. For 35 degrees, between 30 and 41.4, T is 5 / 11.4 = 0.44
            // and the share is 1 - 0.75 * 0.44 = 0.67. Degrees below 0 would make T negative; the
            // max keeps the share at 0 there.
            const double T = (Degrees - Stops[I - 1][0]) / (Stops[I][0] - Stops[I - 1][0]);
            return Stops[I - 1][1] + (Stops[I][1] - Stops[I - 1][1]) * std::max(0.0, T);
        }
    }
    return 0;
}

// The lit side of the record's label. DrawFace uses it as well, for the dots on the ear cups.
const QColor LabelLight(246, 142, 62);
const QColor LabelDark(206, 82, 36);

// Paints from the bottom up: shadow, body, grooves, sheen, rim, label, hole. Each layer may cover
// the edge of the one before it, so the order must stay. Sizes are shares of Radius, many with a
// lower bound in painter units so that lines stay visible on small discs. A HoleColour with alpha
// 0 means the hole is cut right through the picture.
void DrawDisc(QPainter &Painter, QPointF Centre, double Radius, const TDiscStyle &Style,
              const QColor &HoleColour)
{
    // Paired with the restore at the end, so that the pens, brushes and composition mode set here
    // do not reach what the caller paints next.
    Painter.save();
    auto Circle = [&](double R)
    {
        QPainterPath Path;
        Path.addEllipse(Centre, R, R);
        return Path;
    };

    if (Style.Shadow)
    {
        // A radius of 97 gives 4.85, while the 32 pixel icon's 14.08 would give 0.7 and is raised
        // to 2.
        const double Spread = std::max(2.0, Radius * 0.05);
        QRadialGradient Shade(Centre + QPointF(Spread * 0.25, Spread * 0.4), Radius + Spread);
        // The gradient runs out to Radius + Spread, so this is the place of the disc's rim on its
        // 0 to 1 scale: 97 / 101.85 = 0.95. The shade is densest just inside the rim and fades to
        // nothing outside it.
        const double Edge = Radius / (Radius + Spread);
        Shade.setColorAt(Edge - 0.02, QColor(0, 0, 0, 70));
        Shade.setColorAt(Edge, QColor(0, 0, 0, 42));
        Shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Shade);
        // The centre has to match the gradient's. For the corner record the lowest point is 1.94 +
        // 101.85 = 103.79, just above row 104, where the two rows covered by the face begin.
        Painter.drawEllipse(Centre + QPointF(Spread * 0.25, Spread * 0.4), Radius + Spread,
                            Radius + Spread);
    }

    QRadialGradient Body(Centre, Radius);
    Body.setColorAt(0.0, QColor(30, 30, 34));
    Body.setColorAt(0.9, QColor(16, 16, 19));
    Body.setColorAt(1.0, QColor(10, 10, 12));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Body);
    Painter.drawPath(Circle(Radius));

    const double Label = Radius * Style.LabelRatio;
    // The gap of 7% of the radius leaves a smooth band around the label. At radius 97 and label
    // ratio 0.36 the grooves run from about 41.7 to 92.6.
    const double GrooveInner = Label + Radius * 0.07;
    const double GrooveOuter = Radius * 0.955;

    if (Style.Grooves)
    {
        // Narrow bands of slightly lighter and darker grooves; the wide dark
        // bands are the silent gaps between tracks.
        const QList<double> Gaps = {0.55, 0.68, 0.81};
        // About 80 rings to a radius, but not closer than 1.1 units, since finer rings would blur
        // into one grey. Radius 97 gives a step of 1.21.
        const double Step = std::max(1.1, Radius / 80.0);
        Painter.setBrush(Qt::NoBrush);
        int Index = 0;
        // Index counts the rings in the gaps too, because continue still runs the loop's
        // increment. The brightness pattern thus carries on across a gap instead of pausing.
        for (double R = GrooveInner; R < GrooveOuter; R += Step, ++Index)
        {
            // The gaps are given as shares of the radius, so they keep their places at any size. A
            // ring within 0.012 of one is left out, and the dark body shows through.
            const double Ratio = R / Radius;
            bool InGap = false;
            for (double Gap : Gaps)
                InGap = InGap || std::abs(Ratio - Gap) < 0.012;
            if (InGap)
                continue;
            // The product of the two waves lies between -1 and 1, so Wave lies between 0 and 1 and
            // Alpha between 14 and 34. Two unrelated periods keep the bands from looking regular,
            // and with no random numbers each run draws the same picture.
            const double Wave = 0.5 + 0.5 * std::sin(Index * 0.9) * std::cos(Index * 0.23);
            const int Alpha = 14 + qRound(Wave * 20);
            // A pen half a step wide leaves the other half dark, so the rings stay separate.
            Painter.setPen(QPen(QColor(120, 120, 130, Alpha), Step * 0.5));
            Painter.drawEllipse(Centre, R, R);
        }
    }
    else
    {
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(QColor(90, 90, 100, 90), std::max(0.8, Radius * 0.03)));
        Painter.drawEllipse(Centre, Radius * 0.72, Radius * 0.72);
    }

    // The sheen: light falling across the grooves from two sides.
    {
        // A flat ring made by subtracting the inner circle from the outer. It holds the sheen
        // between the label and the rim, so light falls only on the grooved part.
        QPainterPath Ring =
            Circle(GrooveOuter + Radius * 0.03) - Circle(GrooveInner - Radius * 0.02);
        if (Style.WedgeSheen)
        {
            const QRectF Box(Centre.x() - Radius, Centre.y() - Radius, Radius * 2, Radius * 2);
            const double Step = 2.0;
            for (int I = 0; I < Style.SheenAngles.size(); ++I)
            {
                const int Peak = I == 0 ? 92 : 52;
                // 32 wedges of 2 degrees, starting 30 degrees before the sheen's angle so that the
                // peak share at 30 lands on the angle itself.
                for (double From = 0; From < 63.6; From += Step)
                {
                    // Sampled at the wedge's middle. The last wedge, at 63 degrees, has a share of
                    // 0.007: 92 times that rounds to 1 and is painted, 52 times that rounds to 0
                    // and is skipped.
                    const int Alpha = qRound(Peak * SheenShare(From + Step / 2));
                    if (Alpha == 0)
                        continue;
                    QPainterPath Wedge;
                    Wedge.moveTo(Centre);
                    // arcTo draws the straight line out from the centre first, and closing the
                    // path makes the slice. The extra 0.05 degree overlaps the next wedge, as
                    // antialiased edges that merely touch would show a fine seam.
                    Wedge.arcTo(Box, Style.SheenAngles[I] - 30 + From, Step + 0.05);
                    Wedge.closeSubpath();
                    Painter.setPen(Qt::NoPen);
                    Painter.setBrush(QColor(255, 255, 255, Alpha));
                    // The slice's own outline is cut to the ring, so this branch needs no clip
                    // path.
                    Painter.drawPath(Wedge.intersected(Ring));
                }
            }
        }
        Painter.save();
        Painter.setClipPath(Ring);
        // With WedgeSheen set the loop does not run at all, as the wedges above have already laid
        // the sheen.
        for (int I = 0; !Style.WedgeSheen && I < Style.SheenAngles.size(); ++I)
        {
            const double Angle = Style.SheenAngles[I];
            const int Peak = I == 0 ? 92 : 52;
            // The gradient starts 30 degrees before the wanted angle and reaches its peak at
            // 30/360 of the turn, so the brightest line falls on Angle. From 63.6 degrees on it
            // stays clear for the rest of the turn.
            QConicalGradient Sheen(Centre, Angle - 30);
            Sheen.setColorAt(0.0, QColor(255, 255, 255, 0));
            Sheen.setColorAt(0.055, QColor(255, 255, 255, Peak / 4));
            Sheen.setColorAt(30.0 / 360.0, QColor(255, 255, 255, Peak));
            Sheen.setColorAt(0.115, QColor(255, 255, 255, Peak / 4));
            Sheen.setColorAt(60.0 / 360.0 + 0.01, QColor(255, 255, 255, 0));
            Sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(Sheen);
            Painter.drawPath(Ring);
        }
        // Drops the ring clip; otherwise the rim, label and hole drawn next would be cut off by
        // it.
        Painter.restore();
    }

    // Rim: a thin lit edge, as vinyl has a rounded outer lip.
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(QColor(88, 88, 96), std::max(0.8, Radius * 0.012)));
    Painter.drawEllipse(Centre, Radius - Radius * 0.012, Radius - Radius * 0.012);
    Painter.setPen(QPen(QColor(0, 0, 0, 120), std::max(0.6, Radius * 0.008)));
    // A dark line at about 0.967 of the radius, between the last groove and the lit edge, sets the
    // lip apart from the grooves.
    Painter.drawEllipse(Centre, GrooveOuter + Radius * 0.012, GrooveOuter + Radius * 0.012);

    // Label.
    QRadialGradient LabelFill(Centre - QPointF(Label * 0.3, Label * 0.3), Label * 1.3);
    // The gradient's centre sits up and to the left of the label's, so the light seems to come
    // from there, in keeping with the shadow that falls down and to the right.
    LabelFill.setColorAt(0.0, LabelLight);
    LabelFill.setColorAt(1.0, LabelDark);
    Painter.setPen(QPen(QColor(120, 46, 20), std::max(0.8, Radius * 0.01)));
    Painter.setBrush(LabelFill);
    Painter.drawEllipse(Centre, Label, Label);
    // Measured in painter units, not pixels, so a picture has the same rings at Scale 1 and 2. The
    // corner record's label, at 34.9, gets them; the logo's, at 3.96, does not.
    if (Label > 12)
    {
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(QColor(255, 226, 190, 150), std::max(0.7, Radius * 0.008)));
        Painter.drawEllipse(Centre, Label * 0.78, Label * 0.78);
        Painter.setPen(QPen(QColor(255, 226, 190, 90), std::max(0.7, Radius * 0.006)));
        Painter.drawEllipse(Centre, Label * 0.72, Label * 0.72);
    }

    if (Style.HoleRatio > 0)
    {
        const double Hole = std::max(0.9, Radius * Style.HoleRatio);
        if (HoleColour.alpha() == 0)
        {
            // Clear erases whatever lies under the shape, label, body and shadow alike. The brush
            // colour has no effect in this mode, but a brush is still needed for the shape to be
            // filled.
            Painter.setCompositionMode(QPainter::CompositionMode_Clear);
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(Qt::black);
        }
        else
        {
            // On an opaque picture the hole is painted in the colour of the ground behind it and
            // gets a thin dark edge.
            Painter.setPen(QPen(QColor(110, 50, 26), std::max(0.6, Radius * 0.008)));
            Painter.setBrush(HoleColour);
        }
        Painter.drawEllipse(Centre, Hole, Hole);
    }
    Painter.restore();
}

// ---------------------------------------------------------------- pictures

QImage DrawTile(int Scale)
{
    // The height matches the rows that TileColour describes, 0 to 329. Each row has a single
    // colour, so the tile can be repeated sideways without a seam.
    QImage Tile(9 * Scale, 330 * Scale, QImage::Format_RGB888);
    for (int Y = 0; Y < Tile.height(); ++Y)
        for (int X = 0; X < Tile.width(); ++X)
            Tile.setPixelColor(X, Y, TileColour(Y / Scale));
    return Tile;
}

// A quarter of a record peeping out of the window's top-left corner; the
// picture stands at y 2, so its row y lies on tile row y + 2. The face covers
// its last two rows, so the disc and its shadow end above them.
QImage DrawPlast(int Scale)
{
    QImage Image = TileBackedCanvas(124, 106, 2, Scale);
    QPainter Painter;
    StartPainter(Painter, Image, Scale);
    TDiscStyle Style;
    Style.LabelRatio = 0.36;
    Style.HoleRatio = 0.055;
    // With the centre in the corner, only directions between -90 and 0 degrees are in view; both
    // angles lie in that quarter.
    Style.SheenAngles = {-42, -72};
    // The hole lies at the top of the picture, which starts on tile row 2, so it takes that row's
    // colour.
    DrawDisc(Painter, QPointF(0, 0), 97, Style, TileColour(2));
    Painter.end();
    return Image;
}

// Two notes under a beam, drawn in a 16-unit box whose top-left is Origin.
void DrawNoteShape(QPainter &Painter, QPointF Origin, double Scale, const QColor &Top,
                   const QColor &Bottom)
{
    QPainterPath Note;
    auto Head = [&](QPointF Centre)
    {
        QPainterPath Path;
        Path.addEllipse(QPointF(0, 0), 2.7, 2.0);
        QTransform Turn;
        // QTransform applies the last call first: the head is turned about its own centre at the
        // origin and then moved into place. The other way round it would swing away from its stem.
        Turn.translate(Centre.x(), Centre.y());
        Turn.rotate(-24);
        return Turn.map(Path);
    };
    Note.addPath(Head(QPointF(3.9, 12.4)));
    Note.addPath(Head(QPointF(11.9, 11.0)));
    Note.addRect(QRectF(5.0, 3.2, 1.6, 9.0));
    Note.addRect(QRectF(13.0, 1.8, 1.6, 9.0));
    QPainterPath Beam;
    Beam.moveTo(5.0, 2.4);
    Beam.lineTo(14.6, 0.8);
    Beam.lineTo(14.6, 3.6);
    Beam.lineTo(5.0, 5.2);
    Beam.closeSubpath();
    Note.addPath(Beam);
    // The heads, stems and beam overlap, and under the default odd-even rule the overlaps would
    // become holes. The rule must be set before simplified(), which uses it to join the parts into
    // one outline.
    Note.setFillRule(Qt::WindingFill);
    Note = Note.simplified();

    QTransform Place;
    // Points are scaled first and then moved. With Origin (8, 40) and Scale 1.6, the left head's
    // centre (3.9, 12.4) lands on (14.24, 59.84).
    Place.translate(Origin.x(), Origin.y());
    Place.scale(Scale, Scale);
    const QPainterPath Placed = Place.map(Note);

    // The gradient's ends go through the same transform as the shape, so the shading spans the
    // notes from top to bottom at any size and place.
    QLinearGradient Fill(Place.map(QPointF(0, 0.5)), Place.map(QPointF(0, 15)));
    Fill.setColorAt(0.0, Top);
    Fill.setColorAt(1.0, Bottom);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Fill);
    Painter.drawPath(Placed);
}

QImage DrawFace(int Scale)
{
    QImage Image(285 * Scale, 220 * Scale, QImage::Format_ARGB32_Premultiplied);
    // One flat grey instead of the tile's rows, so the picture blends in only where it lies wholly
    // on tile rows 39 to 290.
    Image.fill(TileFlat);
    QPainter Painter;
    StartPainter(Painter, Image, Scale);

    // Text runs over the picture's upper right (the window's labels lie there),
    // so the face keeps to the lower left.
    const QPointF C(60, 123);
    const double R = 46;
    // Turns face coordinates into picture points, with the head's centre as origin, its radius as
    // unit and y downwards. The right eye at (0.33, -0.14) becomes (75.18, 116.56). The features
    // follow C and R; the two notes at the end have fixed places.
    auto P = [&](double X, double Y) { return C + QPointF(X * R, Y * R); };

    const QColor Ink(70, 112, 78);
    const QColor Band(112, 122, 136);
    const QColor BandLight(168, 176, 188);
    const QColor CupDark(82, 90, 104);
    const QColor CupLight(132, 142, 158);

    // Soft shadow beneath the head.
    {
        QRadialGradient Shade(P(0, 1.02), R * 0.9);
        Shade.setColorAt(0.0, QColor(0, 0, 0, 34));
        Shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Shade);
        Painter.save();
        Painter.translate(P(0, 1.02));
        Painter.scale(1.0, 0.16);
        Painter.drawEllipse(QPointF(0, 0), R * 0.9, R * 0.9);
        Painter.restore();
    }

    // Headband behind the head's crown.
    {
        QPainterPath Arc;
        const double BandR = R * 1.12;
        const QRectF Box(C.x() - BandR, C.y() - BandR, BandR * 2, BandR * 2);
        Arc.arcMoveTo(Box, 188);
        // Angles run counter-clockwise from 3 o'clock, so the negative sweep goes clockwise over
        // the top, from just below the left side to just below the right, at -8 degrees. The ear
        // cups, painted later, hide both ends.
        Arc.arcTo(Box, 188, -196);
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Band, R * 0.15, Qt::SolidLine, Qt::RoundCap));
        Painter.drawPath(Arc);
        QPainterPath Shine;
        // Slightly outside the band's middle line and only from 150 to 80 degrees, so the gleam
        // sits on the upper left.
        const double ShineR = BandR + R * 0.025;
        const QRectF ShineBox(C.x() - ShineR, C.y() - ShineR, ShineR * 2, ShineR * 2);
        Shine.arcMoveTo(ShineBox, 150);
        Shine.arcTo(ShineBox, 150, -70);
        Painter.setPen(QPen(BandLight, R * 0.04, Qt::SolidLine, Qt::RoundCap));
        Painter.drawPath(Shine);
    }

    // Head.
    {
        QRadialGradient Skin(P(-0.35, -0.42), R * 1.45);
        Skin.setColorAt(0.0, QColor(226, 246, 212));
        Skin.setColorAt(0.65, QColor(200, 234, 184));
        Skin.setColorAt(1.0, QColor(176, 216, 160));
        Painter.setBrush(Skin);
        Painter.setPen(QPen(QColor(128, 178, 118), R * 0.045));
        Painter.drawEllipse(C, R, R * 0.98);
    }

    // Cheeks.
    for (double Side : {-1.0, 1.0})
    {
        QRadialGradient Blush(P(Side * 0.56, 0.22), R * 0.17);
        Blush.setColorAt(0.0, QColor(250, 170, 150, 110));
        Blush.setColorAt(1.0, QColor(250, 170, 150, 0));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Blush);
        Painter.drawEllipse(P(Side * 0.56, 0.22), R * 0.17, R * 0.17);
    }

    // Eyes.
    for (double Side : {-1.0, 1.0})
    {
        const QPointF Eye = P(Side * 0.33, -0.14);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Ink);
        Painter.drawEllipse(Eye, R * 0.075, R * 0.11);
        Painter.setBrush(QColor(255, 255, 255, 230));
        // The glint is shifted to the left in both eyes rather than mirrored with Side, since both
        // catch the same light.
        Painter.drawEllipse(Eye + QPointF(-R * 0.022, -R * 0.04), R * 0.026, R * 0.03);
    }

    // Brows, lifted a little.
    for (double Side : {-1.0, 1.0})
    {
        QPainterPath Brow;
        Brow.moveTo(P(Side * 0.22, -0.34));
        Brow.quadTo(P(Side * 0.33, -0.42), P(Side * 0.44, -0.35));
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(WithAlpha(Ink, 170), R * 0.04, Qt::SolidLine, Qt::RoundCap));
        Painter.drawPath(Brow);
    }

    // An open smile.
    {
        QPainterPath Mouth;
        Mouth.moveTo(P(-0.4, 0.14));
        Mouth.quadTo(P(0, 0.24), P(0.4, 0.14));
        Mouth.cubicTo(P(0.34, 0.6), P(-0.34, 0.6), P(-0.4, 0.14));
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(96, 140, 100));
        Painter.drawPath(Mouth);
        Painter.save();
        // The tongue's ellipse reaches down to 0.64 while the mouth ends near 0.49, so the clip
        // leaves just its top in view. The clip is dropped before the outline is drawn, or half of
        // the line's width would be lost.
        Painter.setClipPath(Mouth);
        Painter.setBrush(QColor(238, 150, 146));
        Painter.drawEllipse(P(0, 0.52), R * 0.2, R * 0.12);
        Painter.restore();
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Ink, R * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Painter.drawPath(Mouth);
    }

    // Ear cups over the sides of the head.
    for (double Side : {-1.0, 1.0})
    {
        const QPointF Cup = P(Side * 1.02, 0.04);
        // The cushion is shifted 0.06 of R towards the face and the shell as much away from it.
        // The shell is painted second and covers the rest, so a strip about 0.11 of R wide stays
        // visible on the inner side.
        const QRectF Cushion(Cup.x() - R * 0.13 + Side * -R * 0.06, Cup.y() - R * 0.3, R * 0.26,
                             R * 0.6);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(70, 76, 88));
        Painter.drawRoundedRect(Cushion, R * 0.1, R * 0.1);

        const QRectF Shell(Cup.x() - R * 0.14 + Side * R * 0.06, Cup.y() - R * 0.36, R * 0.28,
                           R * 0.72);
        QLinearGradient ShellFill(Shell.topLeft(), Shell.topRight());
        // The colours swap with the side, so the lighter edge is the outer one on both cups.
        ShellFill.setColorAt(0.0, Side < 0 ? CupLight : CupDark);
        ShellFill.setColorAt(1.0, Side < 0 ? CupDark : CupLight);
        Painter.setBrush(ShellFill);
        Painter.setPen(QPen(QColor(64, 70, 82), R * 0.03));
        Painter.drawRoundedRect(Shell, R * 0.13, R * 0.13);

        // The accent, the same warm orange as the record's label.
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(LabelLight);
        const QPointF Dot = Shell.center() + QPointF(Side * R * 0.02, 0);
        Painter.drawEllipse(Dot, R * 0.06, R * 0.06);
    }

    // Two notes rising beside the head, where no label runs.
    DrawNoteShape(Painter, QPointF(8, 40), 1.6, QColor(158, 190, 236), QColor(120, 160, 222));
    DrawNoteShape(Painter, QPointF(34, 14), 1.05, QColor(188, 210, 242), QColor(160, 188, 232));

    Painter.end();
    return Image;
}

QImage DrawLogo(int Scale)
{
    QImage Image = TileBackedCanvas(125, 53, 2, Scale);
    QPainter Painter;
    StartPainter(Painter, Image, Scale);

    QFont Font(QStringLiteral("URW Gothic"));
    Font.setStyleName(QStringLiteral("Demi"));
    Font.setPixelSize(27);
    Font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    const QString Word = QStringLiteral("Orvella");
    const QFontMetricsF Metrics(Font);
    // Measured in design units; the painter's scale enlarges text and gaps alike, so the layout is
    // the same at both scales.
    const double WordWidth = Metrics.horizontalAdvance(Word);

    const double MarkSize = 22;
    const double Gap = 4;
    // Centres the mark, the gap and the word as one group in the 125 point width. Rounding down to
    // a whole point keeps the mark's place free of a fraction that depends on the font.
    const double Left = std::floor((125 - (MarkSize + Gap + WordWidth)) / 2);
    const double Baseline = 34;

    // The mark: a small record, the same as the program's icon.
    TDiscStyle Style;
    Style.Grooves = false;
    Style.Shadow = false;
    Style.LabelRatio = 0.36;
    Style.HoleRatio = 0.09;
    Style.SheenAngles = {135, -45};
    const QPointF MarkCentre(Left + MarkSize / 2, Baseline - 9.5);
    // The picture begins on tile row 2, so the mark's centre at y 24.5 lies on tile row 26, and
    // the hole takes that row's colour.
    DrawDisc(Painter, MarkCentre, MarkSize / 2, Style, TileColour(int(MarkCentre.y()) + 2));

    QPainterPath Text;
    // The word is turned into an outline so that it can be filled with a gradient and painted
    // twice.
    Text.addText(QPointF(Left + MarkSize + Gap, Baseline), Font, Word);
    QLinearGradient Fill(0, Baseline - 20, 0, Baseline);
    Fill.setColorAt(0.0, QColor(58, 62, 72));
    Fill.setColorAt(1.0, QColor(28, 30, 36));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(255, 255, 255, 200));
    // A pale copy one point lower goes down first; the dark word then covers all but a thin light
    // edge beneath the letters.
    Painter.drawPath(Text.translated(0, 1));
    Painter.setBrush(Fill);
    Painter.drawPath(Text);

    QFont Small(QStringLiteral("URW Gothic"));
    Small.setStyleName(QStringLiteral("Book"));
    Small.setPixelSize(10);
    Small.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    Painter.setFont(Small);
    Painter.setPen(QColor(112, 116, 126));
    const QString Tagline = QStringLiteral("музыка дневников");
    // Letter spacing is added after the last letter too. Taking that 0.6 off centres the visible
    // text and not the empty space behind it.
    const double TagWidth = QFontMetricsF(Small).horizontalAdvance(Tagline) - 0.6;
    // Centred under the word alone, not under the mark and the word together.
    Painter.drawText(QPointF(Left + MarkSize + Gap + (WordWidth - TagWidth) / 2, Baseline + 12),
                     Tagline);

    Painter.end();
    return Image;
}

// ---------------------------------------------------------------- glyphs

using TGlyphPainter = std::function<void(QPainter &)>;

QImage DrawGlyph(int Size, const TGlyphPainter &Draw)
{
    QImage Image = NewCanvas(Size, Size);
    QPainter Painter;
    // The glyph functions draw in a box of 16 by 16 units whatever the pixel size: a Size of 32
    // gives a scale of 2, and 64 a scale of 4.
    StartPainter(Painter, Image, Size / 16.0);
    Draw(Painter);
    Painter.end();
    return Image;
}

void GlyphNote(QPainter &Painter)
{
    DrawNoteShape(Painter, QPointF(0, 0.3), 1.0, QColor(80, 150, 240), QColor(22, 70, 190));
}

void GlyphArrow(QPainter &Painter, bool Left)
{
    QPainterPath Arrow;
    Arrow.moveTo(0.8, 8.0);
    Arrow.lineTo(7.5, 1.3);
    Arrow.lineTo(7.5, 4.5);
    Arrow.lineTo(14.5, 4.5);
    Arrow.lineTo(14.5, 11.5);
    Arrow.lineTo(7.5, 11.5);
    Arrow.lineTo(7.5, 14.7);
    Arrow.closeSubpath();
    // The path is drawn pointing left. The right arrow is its mirror image, x becoming 16 - x, so
    // the tip moves from 0.8 to 15.2 while the light still falls from above.
    if (!Left)
        Arrow = QTransform(-1, 0, 0, 1, 16, 0).map(Arrow);

    QLinearGradient Fill(0, 1.5, 0, 14.5);
    Fill.setColorAt(0.0, QColor(150, 222, 110));
    Fill.setColorAt(0.5, QColor(74, 176, 58));
    Fill.setColorAt(1.0, QColor(40, 136, 36));
    Painter.setPen(QPen(QColor(30, 104, 30), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    Painter.setBrush(Fill);
    Painter.drawPath(Arrow);
}

void GlyphFloppy(QPainter &Painter)
{
    QPainterPath Body;
    // Edges on half units let a pen one unit wide cover whole pixels at size 16: a line at 1.5
    // fills the column from 1 to 2. On whole units it would smear over two columns.
    Body.moveTo(1.5, 2.5);
    Body.quadTo(1.5, 1.5, 2.5, 1.5);
    Body.lineTo(12.5, 1.5);
    Body.lineTo(14.5, 3.5);
    Body.lineTo(14.5, 13.5);
    Body.quadTo(14.5, 14.5, 13.5, 14.5);
    Body.lineTo(2.5, 14.5);
    Body.quadTo(1.5, 14.5, 1.5, 13.5);
    Body.closeSubpath();
    QLinearGradient Fill(0, 1.5, 0, 14.5);
    Fill.setColorAt(0.0, QColor(84, 110, 176));
    Fill.setColorAt(1.0, QColor(40, 60, 124));
    Painter.setPen(QPen(QColor(28, 40, 86), 1.0));
    Painter.setBrush(Fill);
    Painter.drawPath(Body);

    // Metal shutter with its window.
    Painter.setPen(Qt::NoPen);
    QLinearGradient Metal(4, 0, 11, 0);
    Metal.setColorAt(0.0, QColor(236, 238, 242));
    Metal.setColorAt(1.0, QColor(176, 182, 192));
    Painter.setBrush(Metal);
    Painter.drawRect(QRectF(4, 2, 7.5, 4.5));
    Painter.setBrush(QColor(40, 56, 100));
    Painter.drawRect(QRectF(8.5, 2.8, 1.8, 3.0));

    // Paper label.
    Painter.setBrush(QColor(252, 252, 250));
    Painter.drawRect(QRectF(3.5, 8.5, 9, 6));
    Painter.setBrush(QColor(228, 96, 70));
    Painter.drawRect(QRectF(3.5, 8.5, 9, 1.2));
    Painter.setBrush(QColor(170, 180, 200));
    Painter.drawRect(QRectF(4.5, 11, 7, 0.8));
    Painter.drawRect(QRectF(4.5, 12.8, 5, 0.8));
}

void GlyphGlobe(QPainter &Painter)
{
    const QPointF C(8, 8);
    const double R = 6.6;
    QRadialGradient Sea(QPointF(5.6, 5.2), 9.5);
    Sea.setColorAt(0.0, QColor(160, 214, 255));
    Sea.setColorAt(0.55, QColor(58, 140, 230));
    Sea.setColorAt(1.0, QColor(24, 78, 180));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Sea);
    Painter.drawEllipse(C, R, R);

    Painter.save();
    QPainterPath Clip;
    Clip.addEllipse(C, R, R);
    // The lines run from 1 to 15 but the ball only from 1.4 to 14.6; the clip trims them. It is
    // lifted before the dark outline, which then covers the cut ends.
    Painter.setClipPath(Clip);
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(QColor(255, 255, 255, 150), 0.8));
    Painter.drawEllipse(C, 2.9, R);
    Painter.drawLine(QPointF(8, 1), QPointF(8, 15));
    Painter.drawLine(QPointF(1, 8), QPointF(15, 8));
    Painter.setPen(QPen(QColor(255, 255, 255, 110), 0.8));
    QPainterPath Parallels;
    Parallels.moveTo(2.2, 4.8);
    Parallels.quadTo(8, 3.4, 13.8, 4.8);
    Parallels.moveTo(2.2, 11.2);
    Parallels.quadTo(8, 12.6, 13.8, 11.2);
    Painter.drawPath(Parallels);
    Painter.restore();

    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(QColor(20, 58, 140), 1.0));
    Painter.drawEllipse(C, R, R);
}

void DrawWindowFrame(QPainter &Painter, const QRectF &Frame)
{
    Painter.setPen(QPen(QColor(64, 84, 124), 1.0));
    Painter.setBrush(QColor(252, 252, 252));
    Painter.drawRect(Frame);
    QLinearGradient Title(Frame.left(), 0, Frame.right(), 0);
    Title.setColorAt(0.0, QColor(40, 100, 210));
    Title.setColorAt(1.0, QColor(110, 170, 240));
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Title);
    // Inset by half a unit, the inner half of the outline's width, so the title bar does not paint
    // over the frame.
    Painter.drawRect(QRectF(Frame.left() + 0.5, Frame.top() + 0.5, Frame.width() - 1, 2.5));
}

void GlyphWindows(QPainter &Painter)
{
    DrawWindowFrame(Painter, QRectF(1.5, 1.5, 9, 8));
    // Painted second, so it covers the lower right corner of the first window.
    DrawWindowFrame(Painter, QRectF(5.5, 6.5, 9, 8));
}

void GlyphMagnifier(QPainter &Painter)
{
    // Handle first, the ring covers its end.
    Painter.setPen(QPen(QColor(30, 44, 84), 3.2, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(10.6, 10.6), QPointF(13.9, 13.9));
    Painter.setPen(QPen(QColor(110, 130, 176), 1.0, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(10.9, 10.2), QPointF(13.6, 12.9));

    const QPointF C(6.5, 6.5);
    QRadialGradient Glass(QPointF(5.2, 5.0), 5.5);
    Glass.setColorAt(0.0, QColor(240, 248, 255));
    Glass.setColorAt(1.0, QColor(170, 206, 248));
    Painter.setBrush(Glass);
    QLinearGradient Ring(0, 1.5, 0, 11.5);
    Ring.setColorAt(0.0, QColor(80, 150, 240));
    Ring.setColorAt(1.0, QColor(20, 64, 180));
    // The pen takes a brush here because the ring's own stroke is shaded from top to bottom.
    Painter.setPen(QPen(QBrush(Ring), 1.8));
    Painter.drawEllipse(C, 4.4, 4.4);

    QPainterPath Glint;
    Glint.arcMoveTo(QRectF(3.8, 3.8, 5.4, 5.4), 100);
    Glint.arcTo(QRectF(3.8, 3.8, 5.4, 5.4), 100, 70);
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(QColor(255, 255, 255, 230), 1.0, Qt::SolidLine, Qt::RoundCap));
    Painter.drawPath(Glint);
}

void GlyphInfo(QPainter &Painter)
{
    const QPointF C(8, 8);
    QRadialGradient Fill(QPointF(6, 5), 9);
    Fill.setColorAt(0.0, QColor(160, 228, 120));
    Fill.setColorAt(0.6, QColor(70, 170, 56));
    Fill.setColorAt(1.0, QColor(34, 126, 36));
    Painter.setPen(QPen(QColor(26, 100, 30), 1.0));
    Painter.setBrush(Fill);
    Painter.drawEllipse(C, 6.8, 6.8);

    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(8, 4.7), 1.25, 1.25);
    QPainterPath Stem;
    Stem.moveTo(6.3, 7.0);
    Stem.lineTo(9.0, 7.0);
    Stem.lineTo(9.0, 11.3);
    Stem.lineTo(10.0, 11.3);
    Stem.lineTo(10.0, 12.5);
    Stem.lineTo(6.0, 12.5);
    Stem.lineTo(6.0, 11.3);
    Stem.lineTo(7.0, 11.3);
    Stem.lineTo(7.0, 8.2);
    Stem.lineTo(6.3, 8.2);
    Stem.closeSubpath();
    Painter.drawPath(Stem);
}

void GlyphUser(QPainter &Painter)
{
    QLinearGradient Fill(0, 1, 0, 15);
    Fill.setColorAt(0.0, QColor(178, 178, 180));
    Fill.setColorAt(1.0, QColor(112, 112, 116));
    const QPen Edge(QColor(92, 92, 96), 1.0);

    QPainterPath Shoulders;
    Shoulders.moveTo(1.5, 15.0);
    Shoulders.lineTo(1.5, 13.0);
    Shoulders.cubicTo(1.5, 10.0, 4.5, 9.0, 8.0, 9.0);
    Shoulders.cubicTo(11.5, 9.0, 14.5, 10.0, 14.5, 13.0);
    Shoulders.lineTo(14.5, 15.0);
    Shoulders.closeSubpath();
    Painter.setPen(Edge);
    Painter.setBrush(Fill);
    Painter.drawPath(Shoulders);
    // Uses the pen and gradient of the shoulders. The gradient is fixed to the box and not to the
    // shape, so the head gets its lighter upper part.
    Painter.drawEllipse(QPointF(8, 5.0), 3.3, 3.5);

    Painter.setPen(Qt::NoPen);
    Painter.setBrush(QColor(255, 255, 255, 80));
    Painter.drawEllipse(QPointF(6.9, 3.9), 1.1, 1.0);
}

// ---------------------------------------------------------------- tray

const QColor SpinnerColours[8] = {
    QColor(255, 140, 20), // orange
    QColor(150, 206, 36), // yellow-green
    QColor(34, 180, 60),  // green
    QColor(10, 196, 220), // cyan
    QColor(30, 96, 236),  // blue
    QColor(136, 60, 224), // violet
    QColor(222, 40, 196), // magenta
    QColor(226, 30, 36),  // red
};

// At 16 pixels antialiased dots turn ragged under a one-bit mask, so the
// frames are set pixel by pixel: round dots centred on pixel corners of a
// ring of radius 6 around the middle, with a clear pixel between neighbours.
// At Scale 2 every length doubles.
QImage DrawTrayFrame(int Frame, int Scale)
{
    QImage Image(16 * Scale, 16 * Scale, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    // Frame picks both the colour and the head's place on the ring, so it must lie between 0 and
    // 7.
    const QColor Colour = SpinnerColours[Frame];
    // Listed counter-clockwise from the top, so each frame moves the head one place on. The trail
    // takes the three entries before it, with + 8 to keep the index from going negative: frame 0
    // at I = 3 reads entry 5. The farther back, the paler: 0, 14 and 28% white.
    QPoint Ring[8] = {{8, 2}, {4, 4}, {2, 8}, {4, 12}, {8, 14}, {12, 12}, {14, 8}, {12, 4}};
    for (QPoint &Point : Ring)
        Point *= Scale;

    auto Dot = [&](QPoint Centre, double Radius, const QColor &Fill)
    {
        const int Reach = int(std::ceil(Radius));
        for (int Y = Centre.y() - Reach; Y < Centre.y() + Reach; ++Y)
        {
            for (int X = Centre.x() - Reach; X < Centre.x() + Reach; ++X)
            {
                // The distance is taken from the pixel's middle to the corner where the dot is
                // centred. Radius 1.9 keeps 12 pixels, a 4 by 4 square without its corners at
                // distance 2.12; radius 0.8 keeps a 2 by 2 square. Pixels are either fully set or
                // left clear.
                const double DX = X + 0.5 - Centre.x();
                const double DY = Y + 0.5 - Centre.y();
                if (std::hypot(DX, DY) > Radius)
                    continue;
                Image.setPixelColor(X, Y, Fill);
            }
        }
    };

    // Counter-clockwise from the top, so the trail lies clockwise behind the head.
    for (int I = 3; I >= 1; --I)
        Dot(Ring[(Frame - I + 8) % 8], 0.8 * Scale, Mix(Colour, Qt::white, 0.14 * (I - 1)));
    // The head goes on last and in full colour, at more than twice the radius of the trail's dots.
    Dot(Ring[Frame], 1.9 * Scale, Colour);
    return Image;
}

// ---------------------------------------------------------------- program icon

// The details follow the size: grooves from 48 px, a shadow from 32, the
// notes from 48. The vector icon is drawn as the largest.
void PaintProgramIcon(QPainter &Painter, int Size, bool Vector)
{
    TDiscStyle Style;
    Style.WedgeSheen = Vector;
    Style.Grooves = Size >= 48;
    Style.Shadow = Size >= 32;
    Style.LabelRatio = Size <= 16 ? 0.4 : 0.36;
    // Of the sizes that main asks for, only 32 gets a hole. From 48 up the notes take the middle
    // of the label, and the vector icon, drawn at 256, is among those.
    Style.HoleRatio = Size == 32 ? 0.05 : 0.0;
    Style.SheenAngles = {130, -50};
    const double Margin = Size <= 16 ? 0.5 : Size * 0.04;
    // With a shadow the disc gives up another 2% of Size and, below, moves up by 1%, to make room
    // at the lower edge. For 32 that is 16 - 1.28 - 0.64 = 14.08.
    const double Radius = Size / 2.0 - Margin - (Style.Shadow ? Size * 0.02 : 0);
    DrawDisc(Painter, QPointF(Size / 2.0, Size / 2.0 - (Style.Shadow ? Size * 0.01 : 0)), Radius,
             Style, Qt::transparent);
    if (Size >= 48)
    {
        // The notes' 16-unit box becomes a fifth of the icon: at 256 the scale is 3.2 and the box
        // 51.2 wide, well inside the label's width of 81.
        const double Scale = Size * 0.2 / 16.0;
        DrawNoteShape(Painter, QPointF(Size / 2.0 - 8 * Scale, Size / 2.0 - 8.6 * Scale), Scale,
                      QColor(255, 250, 240, 230), QColor(255, 236, 214, 230));
    }
}

QImage DrawProgramIcon(int Size)
{
    QImage Image = NewCanvas(Size, Size);
    QPainter Painter;
    // No scale here, unlike the glyphs: PaintProgramIcon works in real pixels and picks its
    // details by them.
    StartPainter(Painter, Image);
    PaintProgramIcon(Painter, Size, false);
    Painter.end();
    return Image;
}

void SaveProgramIconSvg(const QString &Name)
{
    const int Size = 256;
    QSvgGenerator Generator;
    Generator.setFileName(OutPath(Name));
    Generator.setSize(QSize(Size, Size));
    Generator.setViewBox(QRect(0, 0, Size, Size));
    Generator.setTitle(QStringLiteral("Orvella"));
    QPainter Painter;
    StartPainter(Painter, Generator);
    PaintProgramIcon(Painter, Size, true);
    // The generator writes the document out when the painter ends, so this call must come last. If
    // the file could not be opened, the painter did not become active and end() returns false.
    Report(Name, Painter.end());
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's fonts need a live application object, so it is made before anything else even though no
    // event loop is run.
    QGuiApplication App(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s RESOURCES-FOLDER\n", argv[0]);
        return 2;
    }
    OutputFolder = QString::fromLocal8Bit(argv[1]);

    // Only a warning: Qt puts another face in its place and the run goes on, with the logo as the
    // one picture affected.
    if (QFontDatabase::styles(QStringLiteral("URW Gothic")).isEmpty())
        std::fprintf(stderr, "warning: URW Gothic is not installed; the logo will differ\n");

    // The position in this list becomes the file's name, from glyphs/0.png to glyphs/7.png, so
    // moving an entry changes which picture a number stands for.
    const TGlyphPainter Glyphs[8] = {
        GlyphNote,
        [](QPainter &P) { GlyphArrow(P, true); },
        [](QPainter &P) { GlyphArrow(P, false); },
        GlyphFloppy,
        GlyphGlobe,
        GlyphWindows,
        GlyphMagnifier,
        GlyphInfo,
    };
    for (int Scale : {1, 2})
    {
        auto Name = [Scale](const QString &Base) { return ScaledName(Base, Scale); };
        SavePng(DrawTile(Scale), Name(QStringLiteral("tile.png")), true);
        SaveJpeg(DrawPlast(Scale), Name(QStringLiteral("plast.jpg")), false);
        SaveJpeg(DrawFace(Scale), Name(QStringLiteral("face.jpg")), true);
        SaveJpeg(DrawLogo(Scale), Name(QStringLiteral("logo.jpg")), true);

        SavePng(DrawGlyph(16 * Scale, GlyphUser), Name(QStringLiteral("user.png")));
        SavePng(DrawGlyph(16 * Scale, GlyphMagnifier), Name(QStringLiteral("search.png")));
        for (int I = 0; I < 8; ++I)
            SavePng(DrawGlyph(16 * Scale, Glyphs[I]), Name(QStringLiteral("glyphs/%1.png").arg(I)));
        for (int I = 0; I < 8; ++I)
            SavePng(DrawTrayFrame(I, Scale), Name(QStringLiteral("tray/%1.png").arg(I)));
        SavePng(DrawGlyph(16 * Scale, GlyphNote), Name(QStringLiteral("note.png")));
        // The same notes drawn afresh at 32 pixels, and 64 for the @2x file, rather than enlarged
        // from the smaller picture.
        SavePng(DrawGlyph(32 * Scale, GlyphNote), Name(QStringLiteral("note32.png")));
    }

    // These names carry the pixel size, so there are no @2x versions, and each size is drawn anew
    // with its own details.
    for (int Size : {16, 22, 24, 32, 48, 64, 128, 256})
        SavePng(DrawProgramIcon(Size), QStringLiteral("icons/orvella-%1.png").arg(Size));
    SaveProgramIconSvg(QStringLiteral("icons/orvella.svg"));

    // 0 when all files were written, 1 when at least one failed; 2, above, is kept for a wrong
    // command line.
    return AnyWriteFailed ? 1 : 0;
}
