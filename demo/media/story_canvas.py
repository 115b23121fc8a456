"""The drawing calls of the places painted first (rectangles, ellipses, polygons, points, each
with a share of opacity) carried out through cairo, so that those places are vector art too."""
import cairo


class VectorCanvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
        self.ctx = cairo.Context(self.surface)
        self._fill(colour)
        self.ctx.paint()

    def _fill(self, c, a=1.0):
        self.ctx.set_source_rgba(c[0] / 255, c[1] / 255, c[2] / 255, a)

    def put(self, x, y, c, a=1.0):
        self.ctx.rectangle(x, y, 1, 1)
        self._fill(c, a)
        self.ctx.fill()

    def rect(self, l, t, r, b, c):
        self.ctx.rectangle(l, t, r - l, b - t)
        self._fill(c)
        self.ctx.fill()

    def ellipse(self, cx, cy, rx, ry, c, alpha=1.0):
        if rx <= 0 or ry <= 0:
            return
        self.ctx.save()
        self.ctx.translate(cx, cy)
        self.ctx.scale(rx, ry)
        self.ctx.arc(0, 0, 1, 0, 6.283185307179586)
        self.ctx.restore()
        self._fill(c, alpha)
        self.ctx.fill()

    def polygon(self, pts, c):
        self.ctx.move_to(*pts[0])
        for p in pts[1:]:
            self.ctx.line_to(*p)
        self.ctx.close_path()
        self._fill(c)
        self.ctx.fill()

    def write(self, path):
        self.surface.write_to_png(path)
