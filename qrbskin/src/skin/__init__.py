"""Building blocks of the GlassLite320 skin: style, glyphs and the image catalogue."""
