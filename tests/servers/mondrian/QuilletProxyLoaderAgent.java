// A Java agent that run.sh starts the sample server with, so that DRILLTHROUGH works on Java 9
// and later. Mondrian 3.11 wraps a drill-through's JDBC result set in a java.lang.reflect.Proxy
// that it asks for with a null class loader, meaning the boot loader; since Java 9 the java.sql
// classes belong to the platform loader, which the boot loader cannot see, so Proxy refuses and
// every DRILLTHROUGH fails with "java.sql.ResultSet ... is not visible from class loader: null".
//
// While Mondrian's classes load, the agent points their calls of Proxy.newProxyInstance at
// newProxyInstance below, which asks for the proxy with the platform loader in place of a null
// one and passes any other loader on as it is.

import java.lang.instrument.ClassFileTransformer;
import java.lang.instrument.Instrumentation;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Proxy;
import java.nio.charset.StandardCharsets;
import java.security.ProtectionDomain;

import org.objectweb.asm.ClassReader;
import org.objectweb.asm.ClassVisitor;
import org.objectweb.asm.ClassWriter;
import org.objectweb.asm.MethodVisitor;
import org.objectweb.asm.Opcodes;

public final class QuilletProxyLoaderAgent {
    static final String PROXY = "java/lang/reflect/Proxy";
    static final String FACTORY = "newProxyInstance";
    static final String FACTORY_DESCRIPTOR =
        "(Ljava/lang/ClassLoader;[Ljava/lang/Class;Ljava/lang/reflect/InvocationHandler;)Ljava/lang/Object;";
    static final String AGENT = "QuilletProxyLoaderAgent";
    static final byte[] FACTORY_BYTES = FACTORY.getBytes(StandardCharsets.US_ASCII);

    private QuilletProxyLoaderAgent() {}

    public static void premain(String arguments, Instrumentation instrumentation) {
        instrumentation.addTransformer(new ClassFileTransformer() {
            @Override
            public byte[] transform(ClassLoader loader, String className, Class<?> redefined,
                                    ProtectionDomain domain, byte[] classFile) {
                // Only Mondrian's own classes, and of those only the few that name the factory
                // at all, are parsed, so that start-up stays short.
                if (className == null || !className.startsWith("mondrian/") || !contains(classFile, FACTORY_BYTES)) {
                    return null;
                }
                return redirected(classFile);
            }
        });
    }

    // Called by the rewritten Mondrian classes in place of Proxy.newProxyInstance.
    public static Object newProxyInstance(ClassLoader loader, Class<?>[] interfaces, InvocationHandler handler) {
        return Proxy.newProxyInstance(loader != null ? loader : ClassLoader.getPlatformClassLoader(),
                                      interfaces, handler);
    }

    // The class file with every call of Proxy.newProxyInstance pointed at this class, or null
    // when it has none.
    static byte[] redirected(byte[] classFile) {
        final ClassReader reader = new ClassReader(classFile);
        final ClassWriter writer = new ClassWriter(reader, 0);
        final boolean[] changed = {false};
        reader.accept(new ClassVisitor(Opcodes.ASM9, writer) {
            @Override
            public MethodVisitor visitMethod(int access, String name, String descriptor, String signature,
                                             String[] exceptions) {
                return new MethodVisitor(Opcodes.ASM9, super.visitMethod(access, name, descriptor, signature, exceptions)) {
                    @Override
                    public void visitMethodInsn(int opcode, String owner, String method, String methodDescriptor,
                                                boolean onInterface) {
                        if (opcode == Opcodes.INVOKESTATIC && owner.equals(PROXY) && method.equals(FACTORY)
                            && methodDescriptor.equals(FACTORY_DESCRIPTOR)) {
                            changed[0] = true;
                            super.visitMethodInsn(opcode, AGENT, method, methodDescriptor, false);
                        } else {
                            super.visitMethodInsn(opcode, owner, method, methodDescriptor, onInterface);
                        }
                    }
                };
            }
        }, 0);
        return changed[0] ? writer.toByteArray() : null;
    }

    static boolean contains(byte[] haystack, byte[] needle) {
        outer:
        for (int i = 0; i + needle.length <= haystack.length; ++i) {
            for (int j = 0; j < needle.length; ++j) {
                if (haystack[i + j] != needle[j]) continue outer;
            }
            return true;
        }
        return false;
    }
}
