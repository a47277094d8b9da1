// OpenGL drawing of the Lorenz scene.
#include <GL/gl.h>
#include <GL/glu.h>

#include "scenes/lorenz.h"

namespace {
const float kTraceColours[kLorenzTraces][3] = {
    {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 1}, {0, 1, 1},
};

void drawTrace(const LorenzTrace& trace) {
    // From the oldest point to the newest, every fourth slot, ending on the head.
    glBegin(GL_LINE_STRIP);
    for (int n = 1; n <= kLorenzRing; ++n) {
        const int slot = (trace.head + n) % kLorenzRing;
        // The choice goes by slot number, not by distance from the head, so a point once drawn
        // stays a vertex until it is overwritten and the line does not flicker between points.
        // With head 5 the strip starts at slot 8 and ends 0, 4, 5.
        if (slot % 4 != 0 && slot != trace.head) continue;
        const LorenzPoint& p = trace.ring[slot];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}
}  // namespace

void lorenzGlDraw(LorenzScene* scene) {
    // gluLookAt multiplies onto the current matrix; without the push and pop the view would build
    // up from picture to picture.
    glPushMatrix();
    const LorenzCamera& c = scene->camera;
    gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int t = 0; t < kLorenzTraces; ++t) {
        const LorenzTrace& trace = scene->traces[t];
        glColor3fv(kTraceColours[t]);
        drawTrace(trace);
        const LorenzPoint& head = trace.ring[trace.head];
        // Keeps one sphere's translation from moving the traces drawn after it. The sphere takes
        // the trace's colour, as the list sets none.
        glPushMatrix();
        glTranslatef(head.x, head.y, head.z);
        if (scene->sphereList != 0) glCallList(scene->sphereList);
        glPopMatrix();
    }
    glPopMatrix();
}

void lorenzGlStart(LorenzScene* scene, int width, int height) {
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    // Multiplies onto the projection matrix, so it counts on the identity a new context starts
    // with. A height of 0 is divided as 1.
    gluPerspective(60.0, static_cast<double>(width) / (height > 0 ? height : 1), 0.01, 100.0);
    glMatrixMode(GL_MODELVIEW);

    GLUquadric* quadric = gluNewQuadric();
    scene->quadric = quadric;
    scene->sphereList = glGenLists(1);
    // Without a quadric the name stays an empty list, and calling it draws nothing.
    if (quadric != nullptr && scene->sphereList != 0) {
        gluQuadricNormals(quadric, GLU_NONE);
        glNewList(scene->sphereList, GL_COMPILE);
        gluSphere(quadric, 0.3, 12, 8);
        glEndList();
    }
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Needs the list's context to be current. The quadric is GLU's own memory, not a context object,
// so it stays until lorenzGlForget.
void lorenzGlStop(LorenzScene* scene) {
    if (scene->sphereList != 0) glDeleteLists(scene->sphereList, 1);
    scene->sphereList = 0;
}

void lorenzGlForget(LorenzScene* scene) {
    if (scene->quadric != nullptr) gluDeleteQuadric(static_cast<GLUquadric*>(scene->quadric));
    scene->quadric = nullptr;
    scene->sphereList = 0;
    scene->context = 0;
}
