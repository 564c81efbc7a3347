import QtQuick

// A soft wave along the bottom edge of the filters bar: two quadratic curves meeting in the
// middle of the edge, filled and outlined in faint colours.
Canvas {
    id: wave
    property color fillColor: "#0AD32F2F"
    property color lineColor: "#1F9AA0A6"
    // How far the wave rises above the bottom edge.
    property real amplitude: 6

    onFillColorChanged: requestPaint()
    onLineColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const w = width, h = height, a = Math.min(amplitude, h)
        ctx.beginPath()
        ctx.moveTo(0, h - a * 0.5)
        ctx.quadraticCurveTo(w * 0.25, h - a * 1.5, w * 0.5, h - a * 0.5)
        ctx.quadraticCurveTo(w * 0.75, h + a * 0.5, w, h - a * 0.5)
        ctx.lineTo(w, h)
        ctx.lineTo(0, h)
        ctx.closePath()
        ctx.fillStyle = fillColor
        ctx.fill()
        ctx.beginPath()
        ctx.moveTo(0, h - a * 0.5)
        ctx.quadraticCurveTo(w * 0.25, h - a * 1.5, w * 0.5, h - a * 0.5)
        ctx.quadraticCurveTo(w * 0.75, h + a * 0.5, w, h - a * 0.5)
        ctx.lineWidth = 1
        ctx.strokeStyle = lineColor
        ctx.stroke()
    }
}
