#include "Art.h"
namespace art
{
Canvas renderAboutPhoto() { Canvas c (213, 260); c.fill (grey (0.3f)); return c; }
}
