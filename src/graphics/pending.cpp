// Words of the graphics room not yet built.
