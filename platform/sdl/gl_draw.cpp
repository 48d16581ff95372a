// Shaders that reproduce the texture-stage arithmetic of each pass, and the
// mapping of a draw's states onto OpenGL.
#include <epoxy/gl.h>

#include <cstdio>

#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"
#include "platform/sdl/gl_internal.h"

namespace {

// Left-handed, 0..1 depth: z' = 2z − w gives OpenGL's −1..1 range.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
uniform mat4 viewProjection;
out vec4 vertexColour;
out vec2 texel;
void main() {
  vec4 clip = viewProjection * vec4(position, 1.0);
  clip.z = 2.0 * clip.z - clip.w;
  gl_Position = clip;
  vertexColour = colour;
  texel = uv;
}
)";

// shade: 0 flat factor, 1 bump (dot-product-3 then times the factor),
// 2 colour map times the factor, 3 text.
const char* fragmentSource = R"(#version 330 core
uniform int shade;
uniform vec4 factor;
uniform sampler2D image;
in vec4 vertexColour;
in vec2 texel;
out vec4 result;
void main() {
  if (shade == 0) {
    result = factor;
  } else if (shade == 1) {
    vec4 t = texture(image, texel);
    float d = clamp(4.0 * dot(vertexColour.rgb - 0.5, t.rgb - 0.5), 0.0, 1.0);
    result = vec4(d) * factor;
  } else if (shade == 2) {
    result = texture(image, texel) * factor;
  } else {
    result = vec4(vertexColour.rgb, texture(image, texel).a * vertexColour.a);
  }
}
)";

// Logs the compiler's message to stderr but still returns the shader; a shader that fails makes
// the link fail, which makeShaderProgram reports.
GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "grappler: shader does not compile: %s\n", log);
  }
  return shader;
}

// The uniform takes red, green, blue, alpha, so the 0xAARRGGBB value is split by shifts:
// 0xFF808080 gives about 0.5 for each colour and 1 for alpha.
void setColour(GLint location, uint32_t argb) {
  glUniform4f(location, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
              (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
}

void applyBlend(GpuBlend blend) {
  if (blend == GpuBlend::Off) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  switch (blend) {
    case GpuBlend::Add: glBlendFunc(GL_ONE, GL_ONE); break;
    // Source times destination plus destination times source is twice their product: a source of
    // 0.5 leaves the destination as it is, 1.0 doubles it, 0 turns it black.
    case GpuBlend::Modulate2x: glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR); break;
    // Any other blend mode is drawn as ordinary alpha blending.
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
  }
}

void applyStencil(GpuStencil stencil) {
  if (stencil == GpuStencil::Off) {
    glDisable(GL_STENCIL_TEST);
    return;
  }
  glEnable(GL_STENCIL_TEST);
  // The write mask is reopened since clearFrame and earlier draws share it.
  glStencilMask(0xFF);
  switch (stencil) {
    case GpuStencil::Mark:
      // Reference 8 is the base level: Mark writes 8 on every fragment drawn, whatever the depth
      // test says.
      glStencilFunc(GL_ALWAYS, 8, 0xFF);
      glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
      break;
    case GpuStencil::CountUp:
      glStencilFunc(GL_ALWAYS, 8, 0xFF);
      // Counting happens only where the depth test passes, as the depth-fail case keeps the value;
      // with GL_ALWAYS the stencil-fail case never occurs.
      glStencilOp(GL_INCR_WRAP, GL_KEEP, GL_INCR_WRAP);
      break;
    case GpuStencil::CountDown:
      glStencilFunc(GL_ALWAYS, 8, 0xFF);
      glStencilOp(GL_DECR_WRAP, GL_KEEP, GL_DECR_WRAP);
      break;
    default:  // LitTest
      // Passes where 8 is at least the stored value: a pixel marked 8, counted up once and down
      // once holds 8 and is drawn; counted up once more it holds 9 and is left out.
      glStencilFunc(GL_GEQUAL, 8, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      break;
  }
}

// The culled winding is the one seen on the screen. Faces turned to the
// camera wind clockwise there, so clockwise is OpenGL's front here.
void applyCull(GpuCull cull) {
  if (cull == GpuCull::None) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  // With clockwise as front, CounterClockwise culls the anticlockwise faces and any other value
  // culls the clockwise ones.
  glCullFace(cull == GpuCull::CounterClockwise ? GL_BACK : GL_FRONT);
}

void applyState(const GpuDrawState& s) {
  // Every draw sets the program and the whole state again, so none depends on the draw before it.
  glUseProgram(gl.program);
  applyBlend(s.blend);
  applyStencil(s.stencil);
  applyCull(s.cull);
  if (s.depthTest) {
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a later pass draw over pixels an earlier pass wrote at the same depth.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
  GLboolean c = s.colourWrite ? GL_TRUE : GL_FALSE;
  glColorMask(c, c, c, c);
  glUniform1i(gl.shadeLocation, static_cast<int>(s.shade));
  setColour(gl.factorLocation, s.textureFactor);
  GLuint texture = static_cast<GLuint>(s.texture);
  // An empty slot (0) samples the flat normal in the bump shade and white otherwise, so then the
  // factor and vertex colour alone decide the result.
  if (texture == 0) texture = s.shade == GpuShade::Bump ? gl.flatNormalTexture : gl.whiteTexture;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

bool makeShaderProgram() {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  gl.program = glCreateProgram();
  glAttachShader(gl.program, vs);
  glAttachShader(gl.program, fs);
  glLinkProgram(gl.program);
  // The shaders are only flagged here; GL frees them once the program holding them is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(gl.program, GL_LINK_STATUS, &ok);
  if (!ok) return false;
  gl.viewProjectionLocation = glGetUniformLocation(gl.program, "viewProjection");
  gl.shadeLocation = glGetUniformLocation(gl.program, "shade");
  gl.factorLocation = glGetUniformLocation(gl.program, "factor");
  glUseProgram(gl.program);
  // The sampler reads texture unit 0, the unit applyState activates before binding each draw's
  // texture.
  glUniform1i(glGetUniformLocation(gl.program, "image"), 0);
  return true;
}

void gpuSetTransforms(const float view[16], const float projection[16]) {
  const NearestRounding nearest;
  if (!gl.ready) return;
  // Row vectors: v·view·projection. The product's rows, read by OpenGL as
  // columns, make `matrix * v` in the shader give exactly that.
  float m[16];
  // m is view times projection in row-major order, with m[4 * r + c] at row r, column c.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += view[4 * r + k] * projection[4 * k + c];
      m[4 * r + c] = sum;
    }
  glUseProgram(gl.program);
  // With transpose false GL reads m column by column, so the shader's matrix is the transpose of m
  // and matrix * v equals v · m.
  glUniformMatrix4fv(gl.viewProjectionLocation, 1, GL_FALSE, m);
}

void gpuUploadScene(const SceneVertex* vertices, const uint16_t* order, int count) {
  const NearestRounding nearest;
  if (!gl.ready || count <= 0) return;
  // count is in triangles: it is clamped to gpuVertexCapacity / 3 so the copy fits the buffer
  // gpuOpen made.
  if (count * 3 > gpuVertexCapacity) count = gpuVertexCapacity / 3;
  glBindBuffer(GL_ARRAY_BUFFER, gl.sceneBuffer);
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * 3 * static_cast<GLsizeiptr>(sizeof(SceneVertex));
  void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  if (!mapped) return;
  SceneVertex* out = static_cast<SceneVertex*>(mapped);
  for (int t = 0; t < count; ++t) {
    // order[t] names the source triangle copied to slot t: order {2, 0} puts vertices 6 to 8
    // first, then 0 to 2; gpuDrawScene counts firstVertex in this reordered buffer.
    const SceneVertex* triangle = vertices + 3 * static_cast<int>(order[t]);
    out[3 * t] = triangle[0];
    out[3 * t + 1] = triangle[1];
    out[3 * t + 2] = triangle[2];
  }
  glUnmapBuffer(GL_ARRAY_BUFFER);
}

void gpuUploadShadows(const Vec3* positions, int count) {
  const NearestRounding nearest;
  if (!gl.ready || count <= 0) return;
  // Clamped to the buffer's vertex count; each position is uploaded as 12 bytes, matching the
  // positions-only layout.
  if (count > gpuVertexCapacity) count = gpuVertexCapacity;
  glBindBuffer(GL_ARRAY_BUFFER, gl.shadowBuffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 12, positions);
}

void gpuDrawScene(const GpuDrawState& state, int firstVertex, int vertexCount) {
  const NearestRounding nearest;
  if (!gl.ready || vertexCount <= 0) return;
  applyState(state);
  glBindVertexArray(gl.sceneArray);
  glDrawArrays(GL_TRIANGLES, firstVertex, vertexCount);
}

void gpuDrawShadows(const GpuDrawState& state, int vertexCount) {
  const NearestRounding nearest;
  if (!gl.ready || vertexCount <= 0) return;
  applyState(state);
  glBindVertexArray(gl.shadowArray);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void gpuDrawVertices(const GpuDrawState& state, const SceneVertex* vertices, int vertexCount) {
  const NearestRounding nearest;
  if (!gl.ready || vertexCount <= 0) return;
  applyState(state);
  glBindBuffer(GL_ARRAY_BUFFER, gl.textBuffer);
  // The buffer is reallocated with this draw's vertices on each call, so it takes any count
  // without a capacity limit.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * static_cast<GLsizeiptr>(sizeof(SceneVertex)),
               vertices, GL_STREAM_DRAW);
  glBindVertexArray(gl.textArray);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}
