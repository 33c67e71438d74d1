#pragma once
// The texts a widget draws, as it draws them: the widget is painted onto a device whose engine
// keeps every text item instead of drawing it. A text cut to fit its room comes out shortened,
// with an ellipsis at its end.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QWidget>

class DrawnTexts : public QPaintDevice {
public:
    explicit DrawnTexts(QWidget* widget) : m_size(widget->size()) { widget->render(this); }
    ~DrawnTexts() override {
        if (paintingActive())
            qWarning("DrawnTexts: still painted on");
    }

    const QStringList& texts() const { return m_engine.texts; }
    // The texts that were cut: drawn with an ellipsis at their end.
    QStringList cut() const {
        QStringList c;
        for (const QString& t : m_engine.texts)
            if (t.contains(QChar(0x2026)) || t.endsWith(QLatin1String("...")))
                c << t;
        return c;
    }
    // Every word drawn, in the order drawn.
    QStringList words() const {
        QStringList w;
        for (const QString& t : m_engine.texts)
            w << t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return w;
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }

        QStringList texts;
    };

    QSize m_size;
    mutable Engine m_engine;
};
