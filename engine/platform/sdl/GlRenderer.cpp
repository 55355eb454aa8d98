/*
 * Draws one frame from a DrawList with OpenGL: background first, then meshes, then the UI on top.
 * Impl holds the GL objects and the scratch vectors, which are reused from frame to frame. Meshes
 * are sorted so that equal ones sit together and go out as one instanced draw each, while UI
 * elements keep their list order and merge only with a neighbour of the same texture. GPU copies
 * of meshes and textures are made on first use, refreshed when the source's version changes and
 * dropped after long disuse. Init must succeed with a current context before Render draws
 * anything.
 */
#include "engine/platform/sdl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/sdl/TextCache.h"
#include "engine/platform/sdl/UiGeometry.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// iM0 to iM3 are the columns of the model matrix. Dividing the normal by the squared column
// lengths before multiplying by the matrix leaves the inverse scale: a column of length 2 gives
// 1/4 * 2 = 1/2, so normals stay square to stretched surfaces. The lower bound keeps a column of
// zero length from dividing by zero. vDepth is the view-space z that the fog functions read.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvST;
uniform mat4 uViewProj;
uniform mat4 uView;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out float vDepth;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 world = m * vec4(aPos, 1.0);
  gl_Position = uViewProj * world;
  // The inverse transpose of rotation times scale, without shear.
  vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
  vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-8)));
  vUv = aUv * iUvST.xy + iUvST.zw;
  vColor = iColor;
  vEmission = iEmission.rgb;
  vDepth = (uView * world).z;
}
)";

// Shared by the mesh and sky shaders; Init puts the version line in front. In SceneFog, f is the
// share of the surface's own colour that remains: with start 10 and end 50, a depth of 30 gives 20
// / 40 = 0.5. In DepthFog, t runs the other way and grows with the fog. Both ranges have a floor
// of 1e-4, so an equal start and end do not divide by zero.
const char* kFogFunctions = R"(
uniform int uFogMode;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // start, end, density
uniform int uDepthFog;
uniform vec4 uDepthFogColor;
uniform vec3 uDepthFogParams;  // density, start, end
vec3 SceneFog(vec3 c, float z) {
  float f = 1.0;
  if (uFogMode == 1) f = clamp((uFogParams.y - z) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
  else if (uFogMode == 2) f = exp(-uFogParams.z * max(z, 0.0));
  else if (uFogMode == 3) { float d = uFogParams.z * max(z, 0.0); f = exp(-d * d); }
  return mix(uFogColor, c, f);
}
vec3 DepthFog(vec3 c, float z) {
  if (uDepthFog == 0) return c;
  float t = clamp((z - uDepthFogParams.y) / max(uDepthFogParams.z - uDepthFogParams.y, 1e-4), 0.0, 1.0);
  return mix(c, uDepthFogColor.rgb, clamp(uDepthFogParams.x * t * uDepthFogColor.a, 0.0, 1.0));
}
)";

// The v flip means that mesh coordinates count from the opposite edge to the UI's, which sample
// the same uploads unflipped. The light direction points the way the light travels, hence its
// negation. Emission comes after lighting, so it shows in the dark, but before fog, so it still
// fades with distance. Alpha is left out of lighting and fog.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in float vDepth;
uniform sampler2D uTex;
uniform int uUseTex;
uniform int uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 frag;
void main() {
  vec4 c = vColor;
  if (uUseTex == 1) c *= texture(uTex, vec2(vUv.x, 1.0 - vUv.y));
  vec3 rgb = c.rgb;
  if (uUnlit == 0) {
    float nl = max(dot(normalize(vNormal), -uLightDir), 0.0);
    rgb *= uAmbient + uLightColor * nl;
  }
  rgb += vEmission;
  rgb = DepthFog(SceneFog(rgb, vDepth), vDepth);
  frag = vec4(rgb, c.a);
}
)";

// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
// viewport and needs no vertex buffer.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Carries the pixel back to a point on the far plane to get its view direction, then blends from a
// whitened horizon to the tint above and a darkened tint below. The huge depth puts t in DepthFog
// at its limit, so the sky takes the full depth fog; scene fog is not applied to it.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTint;
uniform int uGradient;
uniform vec3 uClear;
out vec4 frag;
void main() {
  vec3 c = uClear;
  if (uGradient == 1) {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - uCameraPos);
    vec3 horizon = mix(uTint, vec3(1.0), 0.45);
    c = dir.y >= 0.0 ? mix(horizon, uTint, pow(dir.y, 0.6)) : mix(horizon, uTint * 0.55, pow(-dir.y, 0.4));
  }
  frag = vec4(DepthFog(c, 1e9), 1.0);
}
)";

// Maps the layout to clip space with the origin at the bottom left: on a 540 wide screen, x = 270
// becomes 0 and x = 540 becomes 1.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGrey;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vGrey;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vGrey = aGrey;
}
)";

// Grey is taken after tinting, so the element's colour counts only through its brightness; alpha
// is unaffected.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vGrey;
uniform sampler2D uTex;
out vec4 frag;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (vGrey > 0.5) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
  frag = c;
}
)";

// Returns 0 on failure, with the compiler's log in `error` if the caller passed one. The failed
// shader is deleted here, so the caller has nothing to release.
GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const std::string& vs, const std::string& fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader that is still attached is only marked for deletion, and goes when the program does.
  // That makes this right on both the success and the failure path.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shaders do not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Per-instance data exactly as the GPU reads it: 28 floats, 112 bytes, feeding attributes 3 to 9
// of the mesh vertex shader. A change of fields must be matched there and in the pointers set by
// DrawMeshes.
struct Instance {
  float model[16];
  float color[4];
  float emission[4];
  float uvST[4];
};
constexpr int kInstanceFloats = sizeof(Instance) / sizeof(float);

// GPU copies are dropped when their source has not been drawn for this many frames.
constexpr int kEvictAfterFrames = 600;

}  // namespace

// Owns the GL objects, so it has to be created, used and destroyed with the same context current.
struct GlRenderer::Impl {
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // The source's version at the last upload; a difference makes MeshOf send the data again.
    uint64_t version = 0;
    int lastUsed = 0;
  };
  struct GpuTexture {
    GLuint name = 0;
    uint64_t version = 0;
    int lastUsed = 0;
  };
  // A run of consecutive vertices in uiVertices that share a texture and go out in one draw call.
  struct UiSegment {
    GLuint texture;
    GLint first;
    GLsizei count;
  };

  GLuint meshProgram = 0, skyProgram = 0, uiProgram = 0;
  GLuint instanceVbo = 0, uiVao = 0, uiVbo = 0, skyVao = 0, white = 0;
  GLuint meshSampler = 0, uiSampler = 0;
  // Sizes in bytes of the two streaming buffers. They grow when a frame needs more and do not
  // shrink.
  size_t instanceCapacity = 0, uiCapacity = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  // Indices into the draw list's meshes, sorted into batches; instances[k] belongs to order[k].
  std::vector<uint32_t> order;
  std::vector<Instance> instances;
  std::vector<UiVertex> uiVertices;
  std::vector<UiSegment> uiSegments;
  TextCache text;
  Stats stats;
  // Counts calls to Render and serves as the clock for lastUsed and Evict.
  int frame = 0;

  struct MeshUniforms {
    GLint viewProj, view, tex, useTex, unlit, lightDir, lightColor, ambient;
  } mu{};
  struct FogUniforms {
    GLint mode, color, params, depthFog, depthFogColor, depthFogParams;
  };
  FogUniforms meshFog{}, skyFog{};
  struct SkyUniforms {
    GLint invViewProj, cameraPos, tint, gradient, clear;
  } su{};
  GLint uiScreen = -1, uiTex = -1;

  // GL ignores the name 0 in these calls, so an Impl whose Init stopped halfway can be destroyed
  // too.
  ~Impl() {
    for (auto& [id, g] : meshes) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.vbo);
      glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteVertexArrays(1, &skyVao);
    glDeleteSamplers(1, &meshSampler);
    glDeleteSamplers(1, &uiSampler);
    glDeleteProgram(meshProgram);
    glDeleteProgram(skyProgram);
    glDeleteProgram(uiProgram);
  }

  // Locations belong to a program, so the mesh and sky programs each need their own set. A uniform
  // the linker dropped as unused gets -1, which glUniform ignores; this lets SetFog serve both.
  static FogUniforms FogOf(GLuint p) {
    return {glGetUniformLocation(p, "uFogMode"),  glGetUniformLocation(p, "uFogColor"),
            glGetUniformLocation(p, "uFogParams"), glGetUniformLocation(p, "uDepthFog"),
            glGetUniformLocation(p, "uDepthFogColor"), glGetUniformLocation(p, "uDepthFogParams")};
  }

  // Writes to the program in use, so glUseProgram must come first. The integer value of the mode
  // has to match the numbers tested in SceneFog, where 0 means no fog.
  static void SetFog(const FogUniforms& u, const FogSettings& f) {
    glUniform1i(u.mode, f.enabled ? static_cast<int>(f.mode) : 0);
    glUniform3f(u.color, f.color.r, f.color.g, f.color.b);
    glUniform3f(u.params, f.start, f.end, f.density);
    glUniform1i(u.depthFog, f.depthFog ? 1 : 0);
    glUniform4f(u.depthFogColor, f.depthFogColor.r, f.depthFogColor.g, f.depthFogColor.b, f.depthFogColor.a);
    glUniform3f(u.depthFogParams, f.depthFogDensity, f.depthFogStart, f.depthFogEnd);
  }

  bool Init(std::string* error) {
    std::string fragmentHeader = std::string("#version 330 core\n") + kFogFunctions;
    meshProgram = Link(kMeshVertex, fragmentHeader + kMeshFragment, error);
    // Each link runs only if the one before it worked, so `error` keeps the message of the first
    // failure and checking uiProgram covers all three.
    skyProgram = meshProgram ? Link(kSkyVertex, fragmentHeader + kSkyFragment, error) : 0;
    uiProgram = skyProgram ? Link(kUiVertex, kUiFragment, error) : 0;
    if (!uiProgram) return false;

    mu = {glGetUniformLocation(meshProgram, "uViewProj"), glGetUniformLocation(meshProgram, "uView"),
          glGetUniformLocation(meshProgram, "uTex"),      glGetUniformLocation(meshProgram, "uUseTex"),
          glGetUniformLocation(meshProgram, "uUnlit"),    glGetUniformLocation(meshProgram, "uLightDir"),
          glGetUniformLocation(meshProgram, "uLightColor"), glGetUniformLocation(meshProgram, "uAmbient")};
    meshFog = FogOf(meshProgram);
    skyFog = FogOf(skyProgram);
    su = {glGetUniformLocation(skyProgram, "uInvViewProj"), glGetUniformLocation(skyProgram, "uCameraPos"),
          glGetUniformLocation(skyProgram, "uTint"), glGetUniformLocation(skyProgram, "uGradient"),
          glGetUniformLocation(skyProgram, "uClear")};
    uiScreen = glGetUniformLocation(uiProgram, "uScreen");
    uiTex = glGetUniformLocation(uiProgram, "uTex");

    glGenBuffers(1, &instanceVbo);
    // The sky shader makes its own vertices, but the core profile still demands a bound vertex
    // array to draw.
    glGenVertexArrays(1, &skyVao);
    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    // The attribute pointers record the buffer bound at this moment. DrawUi later refills the same
    // buffer, so binding uiVao is enough there.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, grey)));
    glBindVertexArray(0);

    // One white pixel leaves a colour unchanged when multiplied, so plain coloured elements use
    // the same shader as textured ones. At 1 x 1 its single level is a full mipmap chain, as the
    // mesh sampler requires.
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);

    // A bound sampler overrides the texture's own settings, so one texture can repeat on meshes
    // and clamp at its edges in the UI.
    glGenSamplers(1, &meshSampler);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(meshSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &uiSampler);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    order.reserve(1024);
    instances.reserve(1024);
    uiVertices.reserve(4096);
    uiSegments.reserve(512);
    return true;
  }

  // Finds or uploads the GPU copy and marks it as used this frame. After an upload no vertex array
  // is bound and the mesh's own vertex buffer is still the array buffer, so callers must bind what
  // they need afterwards.
  GpuMesh& MeshOf(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.id()];
    g.lastUsed = frame;
    if (g.version == mesh.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      const GLsizei stride = sizeof(MeshVertex);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
      // The vertex array remembers its index buffer. That is why the index upload below reaches
      // the right buffer even when only the vertex array was bound again.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      // A divisor of 1 advances these attributes per instance instead of per vertex. Their
      // pointers are missing here because they change with every batch in DrawMeshes.
      for (GLuint loc = 3; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
      }
    } else {
      glBindVertexArray(g.vao);
    }
    // Unlike the index buffer, the array buffer binding is not part of the vertex array and has to
    // be set on both paths.
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.version = mesh.version();
    glBindVertexArray(0);
    return g;
  }

  // Null gives the white pixel. An upload replaces the binding of the active texture unit, so
  // callers bind the returned name themselves before drawing.
  GLuint TextureOf(const Texture* t) {
    if (!t) return white;
    GpuTexture& g = textures[t->id()];
    g.lastUsed = frame;
    if (g.name && g.version == t->version()) return g.name;
    if (!g.name) glGenTextures(1, &g.name);
    glBindTexture(GL_TEXTURE_2D, g.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    // Mesh textures shrink with distance; the UI sampler reads only the top level.
    glGenerateMipmap(GL_TEXTURE_2D);
    g.version = t->version();
    return g.name;
  }

  // Looks only at every 120th frame, which frees a copy 601 to 720 frames after its last use. A
  // source drawn again later is simply uploaded anew by MeshOf or TextureOf.
  void Evict() {
    if (frame % 120 != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        glDeleteTextures(1, &it->second.name);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Fills the whole target, with the gradient if there is a sky and a valid camera, otherwise with
  // the clear colour. Depth is neither tested nor written, so the cleared depth buffer stays
  // intact for the meshes that follow.
  void DrawSky(const DrawList& list) {
    glUseProgram(skyProgram);
    Matrix4x4 vp = list.camera.projection * list.camera.view;
    Matrix4x4 inv = vp.inverse();
    glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(su.cameraPos, list.camera.position.x, list.camera.position.y, list.camera.position.z);
    glUniform3f(su.tint, list.skyTint.r, list.skyTint.g, list.skyTint.b);
    glUniform1i(su.gradient, list.hasSky && list.camera.valid ? 1 : 0);
    glUniform3f(su.clear, list.camera.clearColor.r, list.camera.clearColor.g, list.camera.clearColor.b);
    FogSettings fog = list.fog;
    // Without a valid camera the clear colour is shown as it is, with no depth fog over it.
    if (!list.camera.valid) fog.depthFog = false;
    SetFog(skyFog, fog);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  // Sorts the draws, uploads all instances in one go, then issues one draw call per run of equal
  // keys. Without a valid camera nothing is drawn and meshDraws stays 0.
  void DrawMeshes(const DrawList& list) {
    const auto& draws = list.meshes;
    if (draws.empty() || !list.camera.valid) return;
    order.clear();
    for (uint32_t i = 0; i < draws.size(); ++i)
      if (draws[i].mesh && !draws[i].mesh->indices.empty()) order.push_back(i);
    auto key = [&](uint32_t i) {
      const MeshDraw& d = draws[i];
      // Blend comes first, and false sorts before true, so opaque meshes precede see-through ones;
      // the single switch to blending in the loop depends on it. The other parts hold what must be
      // equal within one instanced draw.
      return std::tuple(d.blend, d.mesh->id(), d.texture ? d.texture->id() : 0, d.unlit);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });

    // Filled in sorted order, so that each batch is an unbroken range of the buffer.
    instances.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      const MeshDraw& d = draws[order[k]];
      Instance& in = instances[k];
      std::memcpy(in.model, d.model.m, sizeof in.model);
      const float c[4] = {d.color.r, d.color.g, d.color.b, d.color.a};
      const float e[4] = {d.emission.r, d.emission.g, d.emission.b, d.emission.a};
      const float st[4] = {d.textureScale.x, d.textureScale.y, d.textureOffset.x, d.textureOffset.y};
      std::memcpy(in.color, c, sizeof c);
      std::memcpy(in.emission, e, sizeof e);
      std::memcpy(in.uvST, st, sizeof st);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(Instance);
    // Doubling avoids resizing for each small growth: going from 100 instances (11200 bytes) to
    // 101 (11312 bytes) reserves 22400.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // Passing null asks for fresh storage, so the driver need not wait for earlier draws that
    // still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    glUseProgram(meshProgram);
    Matrix4x4 vp = list.camera.projection * list.camera.view;
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(mu.view, 1, GL_FALSE, list.camera.view.m);
    glUniform1i(mu.tex, 0);
    Vector3 l = list.light.direction.normalized();
    glUniform3f(mu.lightDir, l.x, l.y, l.z);
    float li = list.light.intensity;
    glUniform3f(mu.lightColor, list.light.color.r * li, list.light.color.g * li, list.light.color.b * li);
    glUniform3f(mu.ambient, list.light.ambient.r, list.light.ambient.g, list.light.ambient.b);
    SetFog(meshFog, list.fog);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, meshSampler);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind their front faces clockwise; with GL's default, culling would remove the sides
    // that should show.
    glFrontFace(GL_CW);
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    for (size_t start = 0; start < order.size();) {
      size_t end = start + 1;
      while (end < order.size() && key(order[end]) == key(order[start])) ++end;
      const MeshDraw& d = draws[order[start]];
      // Happens at most once a frame, as blended draws come last. Depth is still tested, so opaque
      // meshes hide what lies behind them, but no longer written, so see-through surfaces do not
      // cut each other out.
      if (d.blend && !blending) {
        blending = true;
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // Sprites and see-through effects show from both sides.
        glDisable(GL_CULL_FACE);
      }
      GpuMesh& g = MeshOf(*d.mesh);
      glBindTexture(GL_TEXTURE_2D, TextureOf(d.texture));
      glUniform1i(mu.useTex, d.texture ? 1 : 0);
      glUniform1i(mu.unlit, d.unlit ? 1 : 0);
      glBindVertexArray(g.vao);
      // MeshOf may have left the mesh's vertex buffer bound, and the pointers below take whichever
      // buffer is bound when they are set.
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      const GLsizei stride = sizeof(Instance);
      // GL 3.3 has no draw call with a first instance, so the pointers themselves are moved to the
      // batch: start 3 gives byte 336.
      size_t base = start * sizeof(Instance);
      for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + col * 4 * sizeof(float)));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, emission)));
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, uvST)));
      glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - start));
      ++stats.drawCalls;
      stats.triangles += g.indexCount / 3 * static_cast<int>(end - start);
      start = end;
    }
    stats.meshDraws = static_cast<int>(order.size());
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    // Blended batches turned depth writes off; this turns them back on.
    glDepthMask(GL_TRUE);
  }

  // Files the vertices added since `before` under `tex`. Only the last segment can grow, which
  // keeps the draw order: two images of 6 vertices with one texture make a single draw of 12, but
  // a text between them makes three draws. An element that added nothing does not break a run.
  void Segment(GLuint tex, size_t before) {
    GLsizei added = static_cast<GLsizei>(uiVertices.size() - before);
    if (added == 0) return;
    if (!uiSegments.empty() && uiSegments.back().texture == tex) uiSegments.back().count += added;
    else uiSegments.push_back({tex, static_cast<GLint>(before), added});
  }

  // Places the text's picture inside the element by its alignment, then adds it as a rectangle.
  // Text larger than the element is not clipped and sticks out on the sides away from its
  // alignment.
  void AppendText(const UIDraw& d) {
    if (!d.text || d.text->empty()) return;
    int size = std::max(1, static_cast<int>(std::lround(d.fontSize)));
    // Rounded up, so the wrap width is not narrower than the element; a width below 1 passes 0.
    int wrap = d.width >= 1 ? static_cast<int>(std::ceil(d.width)) : 0;
    const TextCache::Line* line = text.Get(*d.text, size, d.bold, wrap, d.alignment);
    if (!line) return;
    int a = static_cast<int>(d.alignment);
    // The alignment counts along rows of three: 5 is column 2, row 1, so right and middle.
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float tw = static_cast<float>(line->width), th = static_cast<float>(line->height);
    float x = col == 0 ? d.x : col == 1 ? d.x + (d.width - tw) * 0.5f : d.x + d.width - tw;
    float y = row == 0 ? d.y + d.height - th : row == 1 ? d.y + (d.height - th) * 0.5f : d.y;
    if (d.rotation == 0) {
      x = std::round(x);  // whole pixels keep glyphs sharp
      y = std::round(y);
    } else {
      // Turn the text's place about the element's centre, as the element turns.
      float r = d.rotation * Mathf::Deg2Rad, cx = d.x + d.width * 0.5f, cy = d.y + d.height * 0.5f;
      // (ox, oy) leads from the element's centre to the text's centre. It is turned, and half the
      // text's size then taken off, because AppendUiRect wants the lower left corner and turns the
      // rectangle about its own centre. At 90 degrees an offset of (10, 0) becomes (0, 10).
      float ox = x + tw * 0.5f - cx, oy = y + th * 0.5f - cy;
      x = cx + ox * std::cos(r) - oy * std::sin(r) - tw * 0.5f;
      y = cy + ox * std::sin(r) + oy * std::cos(r) - th * 0.5f;
    }
    size_t before = uiVertices.size();
    AppendUiRect(x, y, tw, th, d.rotation, 0, 0, 1, 1, d.color, d.grey, uiVertices);
    Segment(line->texture, before);
  }

  // Gathers the vertices of all elements first and uploads them once, then draws segment by
  // segment. Collecting may upload textures and so disturb the bindings, which is why state is set
  // only afterwards.
  void DrawUi(const DrawList& list, int width, int height) {
    if (list.ui.empty()) return;
    uiVertices.clear();
    uiSegments.clear();
    for (const UIDraw& d : list.ui) {
      if (d.kind == UIDraw::Kind::Text) {
        AppendText(d);
      } else {
        size_t before = uiVertices.size();
        AppendUiImage(d, uiVertices);
        Segment(TextureOf(d.texture), before);
      }
    }
    // Counts the whole list, including elements that produced no triangles.
    stats.uiElements = static_cast<int>(list.ui.size());
    if (uiVertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    size_t bytes = uiVertices.size() * sizeof(UiVertex);
    if (bytes > uiCapacity) uiCapacity = std::max(bytes, uiCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiVertices.data());

    glUseProgram(uiProgram);
    glUniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, uiSampler);
    // With depth testing off, list order alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(uiVao);
    for (const UiSegment& s : uiSegments) {
      glBindTexture(GL_TEXTURE_2D, s.texture);
      glDrawArrays(GL_TRIANGLES, s.first, s.count);
      ++stats.drawCalls;
    }
    glBindVertexArray(0);
  }

  // Draws from back to front: sky, meshes, UI. `frame` has to advance before anything is drawn,
  // since MeshOf and TextureOf stamp their entries with it.
  void Render(const DrawList& list, int width, int height) {
    ++frame;
    stats = {};
    glViewport(0, 0, width, height);
    // glClear obeys the depth mask, and DrawSky leaves it off when no meshes follow. Without this
    // line the old depth values could survive into the new frame.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Colour blends normally; alpha adds up, so the frame stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    DrawSky(list);
    DrawMeshes(list);
    DrawUi(list, width, height);
    // A sampler left on unit 0 would override the texture settings of whatever is drawn there
    // next.
    glBindSampler(0, 0);
    glUseProgram(0);
    // Clean-up waits until the UI is drawn, because uiSegments holds bare texture names that must
    // still exist then.
    text.EndFrame();
    Evict();
  }
};

GlRenderer::GlRenderer() = default;
// Defaulted here, where Impl is a complete type, as its unique_ptr needs for deletion.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(std::string* error) {
  m = std::make_unique<Impl>();
  if (m->Init(error)) return true;
  // Dropping the half-built Impl frees its GL objects and turns Render into a no-op.
  m.reset();
  return false;
}

void GlRenderer::Render(const DrawList& list, int width, int height) {
  if (m) m->Render(list, width, height);
}

const GlRenderer::Stats& GlRenderer::stats() const {
  // Stands in until Init has succeeded, so callers get zeros and a reference that stays valid.
  static const Stats none;
  return m ? m->stats : none;
}

}  // namespace engine
