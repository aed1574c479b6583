// Signatures checked by the system's RSA (OpenSSL, or CNG on Windows, where these tests run
// under Wine): a signature made by the openssl command (RSASSA-PSS, SHA-256, salt 32) over a
// message, with its key, another RSA key and a key that is not RSA; then the kinds of keys
// that sign and check, RSA and RSA-PSS, made by the openssl command, with the restrictions
// of the latter that allow these signatures and those that forbid them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vbf/format/HexValue.h"
#include "vbf/format/Signature.h"
#include "vbf/format/Verification.h"

namespace {

constexpr char kKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAsq9jYai170nhQmH8OMpz\n"
    "K+bDF/bY89oCNhdj+CDm4spWyc77y3/2Uzi6bpndRKJMX8QLJY0ffhnTjtmkWaDY\n"
    "SWZjnu51f8BJHlpUvVSjkyCa0WLqycBOtpUNmfLV089P0+CGAjCBTP4jr086CsNt\n"
    "NNaJRkYHugNjcmJLVAgDGO7G5G8ddKqhXyWEFQ0YGdHFSXUazqjEmWI09qNxKwYK\n"
    "ZE0EPhqlVwZ08Szf9iV7m6KM9pyA/VW74w4Y8Cc4hSJVLRHztvnUYN+74ZivkZ58\n"
    "cshOqyA7hJOFJGehdDvl10CBM7TUjSPKTixVOSZ/XtPzp3A0RqhI7n6REyllurYx\n"
    "YQIDAQAB\n"
    "-----END PUBLIC KEY-----\n";
constexpr char kOtherKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAo63TMxWjrcl3JIPWgoWR\n"
    "fXFD3yR4tXgj3w3WULqCTphu55K/zWuvqNYvNHZ/NjmYCjntXh2+zVtN9PHI2Lr0\n"
    "D0t/9b9bEdXm+udS6mKRbYqgpgzWR8+ArZY+weDjIiOm/XRWciiPiIrdxRnFkiN1\n"
    "TeRNvsp6F/RQEmtrebria4ynJdOXm2LqKa3YkI7OXotJq8TVTQZ2SdpYT++dpKdb\n"
    "FeMdRA6J4TIEB2YMUVN1IS4fQy71lMWdXOlgD06fQbbgzg4kkYt5GwdjvrOjkKDR\n"
    "BsOeiaA9ptiG4HgBdZDqShTuZpagv4HaTvPqjKN+CFQ05/jY+hhsmHkaf8kiHKVh\n"
    "9wIDAQAB\n"
    "-----END PUBLIC KEY-----\n";
constexpr char kEllipticKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEmA9AutdXnqK2cCdnD9Wc+jWZWSoK\n"
    "jdgMtedLZZJ9awNudxRrGHnVm1tmv2VDhRIfTNmB97dXIi5diT7aLxyw9Q==\n"
    "-----END PUBLIC KEY-----\n";
constexpr char kSignature[] =
    "5C177195F9BDFD23067914B84A0577FDC39BC07A1407DDFFCD8E4C88BCADA30B256E71D634D4DA3D99BF9C93C9E17FB7E1F3C0F58941013795FF2F54918A8BC9"
    "0123F09129792BEBDCBA055A189C52FBC5753570F2D87B6EC2B36E8A6AFF85F7388DEFD52F96E65A2155B4B15BB6089CF20FD9BF0CE3C7CEF9738053681395C7"
    "02E3367697B8D7D9CD42F6A0EEBCB6C750F5B1F3EC3BA4E6A926D64A17ED493376BD592BD21D3E8DA77524028CE0390E14C7876A976B5D9A6CB5FA30554E5201"
    "ADAD7768B9A7AE80C9826E52F1A91694BA5DF6B2CE97C93F8FFAFCF2B245C91CA778FE1FEA9C6911F05903ADD4B645FD03C2D7FB8FA1F0E8AA1AFEA39750237B";

// Keys of 1024 bits keep the text short: the size that a table asks for is the programs'
// rule. Each made by openssl genpkey -algorithm RSA (or RSA-PSS) -pkeyopt rsa_keygen_bits:1024
// and the -pkeyopt rsa_pss_keygen_* options that its name says, with its public key.
constexpr char kRsaPrivate[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdgIBADANBgkqhkiG9w0BAQEFAASCAmAwggJcAgEAAoGBAKbdV0t+r4W6TITR\n"
    "eOcv4iuGDjTsipiOSmqpBu13eBh+d8XQ26wozwvYu0IwGsgsKBha63znP/I66l2N\n"
    "Th3kUGVuWQe9qWyr2zhGs0NhjBpVRD5oaqb4Y+j/nxdSu2NpS9KiWXA9N2zgF0bP\n"
    "imNsljz3/LG33w4aouPRSUleoytHAgMBAAECgYA0pV72ZbjxIy8jNIfFwRjFjJ0M\n"
    "25h6u2IFNuEFqQzOBZC6a8PzFEkGvtGN92lrwGrCDGWB2eAWB7qL25pK2g72/ydh\n"
    "zLWHH9EgzJhjrKuWL0V+Q7Teu6SVjAvinkezVpHXialWt/Ep1g/V87eecrA/zEFm\n"
    "9vyNJkULS3uVLkFv2QJBAM9e9/nz4hSkdWeCNc1kuN+dfaZh6B+3Lu9dX3sABS0o\n"
    "cZl6/F/q7lIK/9iB7JSWa9bNe4JKyPD34QQfmDRZst0CQQDN/qr4bEkdveD5JuwQ\n"
    "GImsrRXZdQkszI5G3RDF0BLedke/ITsCAni+1THDE2HUXPCoVPiF1pSjVTEfzpKf\n"
    "nPpzAkAXVSo1t5lClVaYdPA00hZzIrdWl0GU//mJ+Uma/1+Vuy09BbeL21VBafdr\n"
    "lwLVnS85FhnFiUCezGVHH37ytP0JAkBNkUYEAZKOtn9Oko91iCffc9W0atOnoOc6\n"
    "W+gC9NUGG/fsSrETkqaxBUqVsGi4NL8SQ9zJWQHjdyLmXTztCYltAkEAhu9NqPgc\n"
    "03sNw50PuaHo3WdNQSC4FAPDXwNUmRHDfgvQlMguIvBwvIPabYDjFqOm8WjBPcA3\n"
    "kiJu4cFE/R6iRA==\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kRsaPublic[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQCm3VdLfq+FukyE0XjnL+Irhg40\n"
    "7IqYjkpqqQbtd3gYfnfF0NusKM8L2LtCMBrILCgYWut85z/yOupdjU4d5FBlblkH\n"
    "valsq9s4RrNDYYwaVUQ+aGqm+GPo/58XUrtjaUvSollwPTds4BdGz4pjbJY89/yx\n"
    "t98OGqLj0UlJXqMrRwIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

constexpr char kPssPrivate[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdgIBADALBgkqhkiG9w0BAQoEggJiMIICXgIBAAKBgQC0M+O9uCym+jly1USj\n"
    "KEu6YZLhEJ0rPGWPnLXRLPmsTcDfXNUVc4lmL66ZLETZgoNJIwEuuy1LNpDmvAG5\n"
    "Sgjziio9ODTEzkK/4ubtCdGD8s3hpjkbFMtgG56KCS/DveOlJzhcwPvpqKJWG4dM\n"
    "jWeY+yboTJb8U/wZxBuKHjLXHwIDAQABAoGASPsS6w0iGGYSyi0RZTq2oL9PqxL9\n"
    "dDs7rpP7FsIuQ9ghmtSP/+YQ6W+6OJKzN5wh64bfvbtUtrdcq/XMhOw0/y5NzjpE\n"
    "D6e+oI0UAKcl9UEPoMMi8b1Ib0kkEhHdGyNFchfv21PzFWceUT/eADj8qRbEAmyg\n"
    "YULNdculIv641YECQQDtCPqtOYrSq8UTSne2I0IUens3nRn5W2/8/Ca85FQMqElF\n"
    "ayS1gSocTyACoGrBrqHi6e4Jn8Gt7xeCQyherv5hAkEAwp7aae86kDfHoxCWecDt\n"
    "Itr0NSCimjXtScEMLye4c4RW/QBTYYJ9ZnEbiGz3mnxHDtpCHIM9AopP47guKuLF\n"
    "fwJBAMDE1qjd7Spbi1Ce9TBpCCqDWYXm++KxHChQIGjp//izO7N66UW7H7YaG1xH\n"
    "fcq57OoPeQjWpbqAgUvstf4arsECQQC9D7Zb7KM2kIlmdmnHk0yKbKuJpM9xAWwn\n"
    "FtswP+Tmiyw6EQPvGOWbC8vUZw7Ny2b4HbzVmAQ/oH9lV3m5/ZwfAkEAlDPjXCtM\n"
    "Yt+esLH5ZXXcemUeFAoLa1WDTXUrQeLESWnqEtRLqz3guRbMZJ/NvrJNKauCYp6m\n"
    "teTK0olmy4D9yQ==\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kPssPublic[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGdMAsGCSqGSIb3DQEBCgOBjQAwgYkCgYEAtDPjvbgspvo5ctVEoyhLumGS4RCd\n"
    "Kzxlj5y10Sz5rE3A31zVFXOJZi+umSxE2YKDSSMBLrstSzaQ5rwBuUoI84oqPTg0\n"
    "xM5Cv+Lm7QnRg/LN4aY5GxTLYBueigkvw73jpSc4XMD76aiiVhuHTI1nmPsm6EyW\n"
    "/FP8GcQbih4y1x8CAwEAAQ==\n"
    "-----END PUBLIC KEY-----\n";

constexpr char kPssSha256Private[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICqgIBADBBBgkqhkiG9w0BAQowNKAPMA0GCWCGSAFlAwQCAQUAoRwwGgYJKoZI\n"
    "hvcNAQEIMA0GCWCGSAFlAwQCAQUAogMCASAEggJgMIICXAIBAAKBgQCmpfcsycDu\n"
    "o6CgKL/WDztsJpEDV1p5tBorFCu5Idd622Ov9ODF7GDl5HNGGpL1wpVK/I83Guz9\n"
    "S6J4rnc/T+B0jzXaYwIo4QjirHganaAcfmnuM1HWdxJ1k38WS7uduumeNhIgDWhJ\n"
    "60f3m1GWS1ln79sGXQWHFs9fUPOWd3xP9wIDAQABAoGAOPyqIMPBWRnVVM96gm3l\n"
    "CR/LGRRnGRUwmailJwLel+GsHkCkGKqznAnaLY/qz2XB/cmOA+8OObQClDg9CQZ8\n"
    "n3H629a+13d/3NAM1enANZh9BqceTtiHCw+0K1X7ZrfXekP1Sg1t6p91KzYcs5T8\n"
    "UCqkVHuwO7OxGn7trX5/a/ECQQDWEnoU02ksSQS1tfaboMlxMFDfiZ5uOKtyvgK/\n"
    "kYFpGpsaFQLPoQIsab13cQUD1M2vnqkgd0/Leg3PERGEiszZAkEAx0mrBB6ps5eN\n"
    "Rel+QQFJA6sZnm597v2MUjlzec+QcU+ZZXGGh6yG7uGT6+ICogvQfNch6rmEF3mq\n"
    "AxlykURBTwJAZy4YsZkEhFfdcUf3SSPCdE/5awUF29JssK1s3bDgUyyDvZqK9FCC\n"
    "n62HqN5MsIANc6xhkEhxqX120mtDqkLMYQJBAJjrxYfew5ektmosNo5JHy7qbzks\n"
    "TgRCmRdLMHoLNSpNy0aVa4bWc6AAhtJdVmnkKPJy3nrQKjUdTcEdGNWxi28CQHeB\n"
    "ynEmfmplU/pHiOWRP81NMeR3b+xgeFKeJo0DIuUIHXrmzPEGptAdAGvnzlwBYy6A\n"
    "0wxgsF+GXqe/WL6cQxc=\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kPssSha256Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIHTMEEGCSqGSIb3DQEBCjA0oA8wDQYJYIZIAWUDBAIBBQChHDAaBgkqhkiG9w0B\n"
    "AQgwDQYJYIZIAWUDBAIBBQCiAwIBIAOBjQAwgYkCgYEApqX3LMnA7qOgoCi/1g87\n"
    "bCaRA1daebQaKxQruSHXettjr/Tgxexg5eRzRhqS9cKVSvyPNxrs/UuieK53P0/g\n"
    "dI812mMCKOEI4qx4Gp2gHH5p7jNR1ncSdZN/Fku7nbrpnjYSIA1oSetH95tRlktZ\n"
    "Z+/bBl0FhxbPX1Dzlnd8T/cCAwEAAQ==\n"
    "-----END PUBLIC KEY-----\n";

constexpr char kPssSha256Salt20Private[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICpgIBADA8BgkqhkiG9w0BAQowL6APMA0GCWCGSAFlAwQCAQUAoRwwGgYJKoZI\n"
    "hvcNAQEIMA0GCWCGSAFlAwQCAQUABIICYTCCAl0CAQACgYEAuV6xAxvkKPoqXYrh\n"
    "61IHt5uQ8wR0oV8gFd6T8qH/iG/SFATgdWIGj2quzQhVK+BEHz5lb1LvEXrPANTq\n"
    "ZzKKL8fi1V/xbHNS9O8p1p+YFaWHNa2fXxF7KrRiFpz0FTzqAp+/kNInXcngUeY8\n"
    "WhUcWm8TmPmT09cQ/kQTdanguiMCAwEAAQKBgQCODUB872zC8iJxGLLUEEKVs4M6\n"
    "l9mAqFMAL1cVAou91GMasDoJ+hqo4MofmRkbzHqnrrswuk82B/SF4KPYfWRit1O8\n"
    "Sios3ymQPzOsks0FALshJlGcInMYZv42VKTTirZfRSW/KarOuHOCkhwKwdqYd0eV\n"
    "LT9QAs/SXODvHjChsQJBAN0O3yfpvYShSXmEF/PqPjgvbDc1WJPOTDXngWLzS69+\n"
    "GsbClZzIo8oXKYXmvqos9QquhchPaW2sH7mE7MQKnc8CQQDWq7HNcRI7hPLPATPy\n"
    "zLO0vwT7c5spErXOcXZKmB30/YHHxjlJhnF6Q58yqKtc4UEcF/B0at++BXie8ygk\n"
    "3ydtAkAZIea3J/j3CktLOHxsq9YVFzcrc7I1Y8AAZOit8lFJi4HJ1TejUqBkioub\n"
    "AKfuuxvE8iCdrIGlCWu18OnmQ/q7AkEAr+XXtwLjcamqWzwdGOHqjjvHFVLQ3ILc\n"
    "PeBykQS75zah1NPztO9YpFosZBIY9+4Kr75d5MZ9tvI8t+F+D1hasQJAQc8kfVwy\n"
    "vwOax2NMKFX2o7aVACGNrpqoMRljgoyHJQeqPZsVMfvLwlt/9UUC3N77bRb58YN6\n"
    "YA4HYHQFNMpFiQ==\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kPssSha256Salt20Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIHOMDwGCSqGSIb3DQEBCjAvoA8wDQYJYIZIAWUDBAIBBQChHDAaBgkqhkiG9w0B\n"
    "AQgwDQYJYIZIAWUDBAIBBQADgY0AMIGJAoGBALlesQMb5Cj6Kl2K4etSB7ebkPME\n"
    "dKFfIBXek/Kh/4hv0hQE4HViBo9qrs0IVSvgRB8+ZW9S7xF6zwDU6mcyii/H4tVf\n"
    "8WxzUvTvKdafmBWlhzWtn18Reyq0Yhac9BU86gKfv5DSJ13J4FHmPFoVHFpvE5j5\n"
    "k9PXEP5EE3Wp4LojAgMBAAE=\n"
    "-----END PUBLIC KEY-----\n";

constexpr char kPssSha512Private[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICpQIBADA8BgkqhkiG9w0BAQowL6APMA0GCWCGSAFlAwQCAwUAoRwwGgYJKoZI\n"
    "hvcNAQEIMA0GCWCGSAFlAwQCAwUABIICYDCCAlwCAQACgYEAu+6u0PA3EpccO0bx\n"
    "ixIGsADJ+sBEt6lz0gnDNhriMDW84rSL0j5hNMs+JDo7+rvKg3c9PZE83wtUYXZt\n"
    "2gvOJHGDgiDKMK1a/BheAxaJTaj0iV3dV9LtGutjSZDQ+aBA31c0iN5u4IF6XJEF\n"
    "dl6c7QfRvFG3Ax8dFBLcV6evuWECAwEAAQKBgQCWwFkVG4xh6jtoRXlewIAC0S80\n"
    "aOT2mwRgWRpxnVERsRmqlX+PkCBztBFOCDSy5c8GdDD44Td+B92RLOnjvhKGAzpE\n"
    "/mGpOj5f2z2SZ7I55wFz224k5JMNjNetKST7EVowBTqKvXmLJOhXTzl1bZWltPLW\n"
    "Am+6SuJB/kLuXnIEQQJBAOL0NcgqDpVPnSCg9rMQ7xk9xr7W0wiYuJriC2g1EJfu\n"
    "HYl9Q9ODBlNVwK1f5bGRbsvDZIKrTWvNGr+bT83HYdkCQQDT+/3ZkImpQMt/nOuj\n"
    "n8kx4ncySsPANzlnykqvItOXC5dAPcwskuGunsvHcDDrekyu92DOdTJLyWrn/dn1\n"
    "TVbJAkAj4UnzaDq//kMwGmKGMsIqMmsOVrYsYMCms9/rzJ/f9SQ0TVqAwPEqEZ+R\n"
    "iVyt8vkaO7zTL7PgvB9jdXFrbf8ZAkBTj9/vJWS+jUYqlcblhxUeTvFBp+smGB7O\n"
    "5RUvmIDj57PFpRaY84V2+i3F/lmqWVllFyrX96bN7SXxMUX7xnLRAkBqGzXAB6dE\n"
    "urNVV422cyQUYnK+NsW1dnHOVQ0nDWizJlEWdp3MI4J88oSvCggoz8kH+8qdpAY5\n"
    "T8Bj2p9PcC8c\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kPssSha512Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIHOMDwGCSqGSIb3DQEBCjAvoA8wDQYJYIZIAWUDBAIDBQChHDAaBgkqhkiG9w0B\n"
    "AQgwDQYJYIZIAWUDBAIDBQADgY0AMIGJAoGBALvurtDwNxKXHDtG8YsSBrAAyfrA\n"
    "RLepc9IJwzYa4jA1vOK0i9I+YTTLPiQ6O/q7yoN3PT2RPN8LVGF2bdoLziRxg4Ig\n"
    "yjCtWvwYXgMWiU2o9Ild3VfS7RrrY0mQ0PmgQN9XNIjebuCBelyRBXZenO0H0bxR\n"
    "twMfHRQS3Fenr7lhAgMBAAE=\n"
    "-----END PUBLIC KEY-----\n";

constexpr char kPssSalt64Private[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICqgIBADBBBgkqhkiG9w0BAQowNKAPMA0GCWCGSAFlAwQCAQUAoRwwGgYJKoZI\n"
    "hvcNAQEIMA0GCWCGSAFlAwQCAQUAogMCAUAEggJgMIICXAIBAAKBgQDQAF6kj75F\n"
    "+rOW4+zhsC3hg7unu4WmO2Mb3iCpqlNKv5hjZ7K+3fPVlhhwOBJnhCLAYa9G5Igx\n"
    "hcJsEAJ7Zaw2gCwLPaAmob2/XG67QWM5dA28PqJA4n079Qvpcmjk/J3mbF1WqRlV\n"
    "CLwr+qfIOBEH9TCoyGr6MxuBJ52GRzQ34wIDAQABAoGBALulCbylnL7e63Mdjg8Q\n"
    "dGO1Bu7Lwkdz3fY/DvJhISEW9a//1gZQj2/JJ6TdQOU4FG2/8nMfKiqbBAme685M\n"
    "q+0g19ISsCthM2bu2+OnQsoyAwVnHl+akGlAJzTMzX3KWl6VkE7AVDEGE1LS5DWT\n"
    "bHUQQL7WWG77jDOly2KlpnCZAkEA/QTnPdOWrgM2dhEy0XHtpGausR8S1FsV5XyI\n"
    "p7CCsoCh2hxpFUvLg+rKxRKduRTWxqurKKw3ZjozaaazTx1XPQJBANJzsdIFj8KL\n"
    "rgLDEXZhGRPxlSqZkSWCwVAw/DlqEMHR0ZKBVs9SnM7AGWwKV1w8sYBQLYe+N+DJ\n"
    "1ru0KrYPvZ8CQH+8P/nonkOPf6kvmZY/jBfZdwwYgesPaQiITH1MEU+IvS1d9nc3\n"
    "4rDgkinX8iSELsHx3OEVwIoti9Mkw5WHXIkCQBlAuL2y3SVDDYZXUekajZ/PBU8v\n"
    "TjNqFThCKIHbMFeRjcw+qOQHzbkhY+uK8iCnR8VV2aDIOnxGu/WaEOX3zZECQD8W\n"
    "xdKrxE4UDiEnpa/6p0p1q6DK4XmIx2A5QpVIsVryXgNxv7vekMzzQhZ0zGzvxQ3Q\n"
    "lK2fZO9kfeMB0RG/uO8=\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kPssSalt64Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIHTMEEGCSqGSIb3DQEBCjA0oA8wDQYJYIZIAWUDBAIBBQChHDAaBgkqhkiG9w0B\n"
    "AQgwDQYJYIZIAWUDBAIBBQCiAwIBQAOBjQAwgYkCgYEA0ABepI++RfqzluPs4bAt\n"
    "4YO7p7uFpjtjG94gqapTSr+YY2eyvt3z1ZYYcDgSZ4QiwGGvRuSIMYXCbBACe2Ws\n"
    "NoAsCz2gJqG9v1xuu0FjOXQNvD6iQOJ9O/UL6XJo5Pyd5mxdVqkZVQi8K/qnyDgR\n"
    "B/UwqMhq+jMbgSedhkc0N+MCAwEAAQ==\n"
    "-----END PUBLIC KEY-----\n";

constexpr char kPssMgf1Sha1Private[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICjAIBADAjBgkqhkiG9w0BAQowFqAPMA0GCWCGSAFlAwQCAQUAogMCASAEggJg\n"
    "MIICXAIBAAKBgQDQ2S23pvKj8Afssel+lX4mVTZ2vPdugVEKXyKGJJysEk/Sb05d\n"
    "5tfc+Ed+p/VtJvks+6boFnidwZIiaAERZRUsutRZKd5y8gLoBYqaZTXIIppd035d\n"
    "81ogPMLKmUjMNTZdGxtnydr6KduGTZaKuUwdpksQtdcwbvwGROZ/+NIfnwIDAQAB\n"
    "AoGATJFC1JDtZjMLBLkZTKJMFIurIw8We7oHVxEX3CwyEFfKUfEivwRx4X5Y39N+\n"
    "BB2Evvwn7fDHGbcs91ZABfuULh8fqp43HpyeBIDUROwSg9LlkQ7omYNTN8xuAM5P\n"
    "IY50xF5rjQX6lTmdg6Tg+S/RyLGnUF5cWYWaVGjcGKXOewkCQQD1F+g+MyBcjdZY\n"
    "w2Vi1mct2z9KA5AOqxN9+YxSo8jknjYJDqG8mJ46ibJZEW6Jjjyhy7HzftckMU97\n"
    "Q4uL7abrAkEA2iRenfpkj6IVcsQOUYg9k/92n/b4K/+ZDMJY4Jr6SLeTPB2MzyhD\n"
    "fas/+pCzomLqHKxEzBNqDW7hleGhgELlHQJBAJT0gKs8u1BEy56KslWNZIvUEfTT\n"
    "kXu4sVIAli2raO640LJUeCt8vb1p7kB/faSQE31ppK8NyYcviNSrSmYyex0CQHNm\n"
    "dh+AzR4nEs2p5iE/v8PBi5HIZzVvfBoB3l7D3dAGPX+56jnVBQ9APxJg5obraQpO\n"
    "H/8N7ja5B+HwgS2HNgkCQAn3AwXhjN+6nJW2WTVMPptcZtU1z8eqgSxhD/28RS2+\n"
    "8KuUSndp6rVScEDMqzPDjye4rmrWsNUBV7aKIdvkDgQ=\n"
    "-----END PRIVATE KEY-----\n";

constexpr char kPssMgf1Sha1Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIG1MCMGCSqGSIb3DQEBCjAWoA8wDQYJYIZIAWUDBAIBBQCiAwIBIAOBjQAwgYkC\n"
    "gYEA0Nktt6byo/AH7LHpfpV+JlU2drz3boFRCl8ihiScrBJP0m9OXebX3PhHfqf1\n"
    "bSb5LPum6BZ4ncGSImgBEWUVLLrUWSnecvIC6AWKmmU1yCKaXdN+XfNaIDzCyplI\n"
    "zDU2XRsbZ8na+inbhk2WirlMHaZLELXXMG78BkTmf/jSH58CAwEAAQ==\n"
    "-----END PUBLIC KEY-----\n";

// Signatures of Message() by kRsaPrivate, made by openssl dgst -sha256 -sigopt
// rsa_padding_mode:pss with -sigopt rsa_pss_saltlen:32, and :20.
constexpr char kRsaSalt32[] =
    "654AA14E061E05F423CCA683C756295EC0F176013E5701B766FBAE90AD16AB8B960FF8581D76F53C29BB0BC7B1143B8F114B193FFB070631BEC224826CF499CF"
    "A407A5A6C7B7492D9B64E8F72DE5DE8160A303B478DB9CF7968BB87E18A58B67BE06C8A5081DCD1B69BD46370E3A7607482B901C1DF9E71941A46196DC715791";
constexpr char kRsaSalt20[] =
    "A5B9FD80DC7CCAD5AF824301513A47ED045B83A442945191701378CCB1B4DBD35ECBF0842FE338771CB3B319ACA789ED9287F4885DAF46B2E59CA89C17C224EC"
    "1E852FD440F48925A876C6A40A52F72FF0EBA7B41F7186281EC417CA4CB655A857F718E1ADB77FB9DDE70AD01BF1DDD457586D222F2CA99E46CDFEDFC402EADC";

std::vector<unsigned char> Message() {
    const std::string text = std::string("\x80\xFF\x00\x00\x00\x00\x00\x2C", 8) + "verification table of the unit test";
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::unique_ptr<vbf::PublicKey> Key(const char* pem) {
    std::string why;
    std::unique_ptr<vbf::PublicKey> key = vbf::PublicKey::FromPem(pem, why);
    EXPECT_TRUE(key) << why;
    return key;
}

TEST(SignatureTest, VerifiesWithItsKeyOnly) {
    const std::vector<unsigned char> signature = *vbf::ReadHexValue(kSignature);
    ASSERT_EQ(signature.size(), 256u);
    const std::unique_ptr<vbf::PublicKey> key = Key(kKey);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->Verifies(Message(), signature));
    std::vector<unsigned char> changed = signature;
    changed[100] ^= 0x01;
    EXPECT_FALSE(key->Verifies(Message(), changed));
    std::vector<unsigned char> otherMessage = Message();
    otherMessage.back() ^= 0x01;
    EXPECT_FALSE(key->Verifies(otherMessage, signature));
    const std::unique_ptr<vbf::PublicKey> other = Key(kOtherKey);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Verifies(Message(), signature));
}

TEST(SignatureTest, OnlyAnRsaKeyInPemIsAKey) {
    std::string why;
    EXPECT_FALSE(vbf::PublicKey::FromPem(kEllipticKey, why));
    EXPECT_EQ(why, "not an RSA key");
    EXPECT_FALSE(vbf::PublicKey::FromPem("-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n", why));
    EXPECT_FALSE(vbf::PublicKey::FromPem("", why));
}

TEST(SignatureTest, TheSaltIs32BytesLong) {
    const std::unique_ptr<vbf::PublicKey> key = Key(kRsaPublic);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->Verifies(Message(), *vbf::ReadHexValue(kRsaSalt32)));
    EXPECT_FALSE(key->Verifies(Message(), *vbf::ReadHexValue(kRsaSalt20)));
}

std::string Restricted(const std::string& what) {
    return "its RSA-PSS parameters restrict it to " + what +
           ", and signatures here are made with SHA-256, MGF1 with SHA-256 and a 32-byte salt";
}

struct KeyKind {
    const char* name;
    const char* privatePem;
    const char* publicPem;
    std::string refusal;  // empty where the key is taken
};

const KeyKind kKeyKinds[] = {
    {"RSA", kRsaPrivate, kRsaPublic, ""},
    {"RSA-PSS, unrestricted", kPssPrivate, kPssPublic, ""},
    {"RSA-PSS, SHA-256, MGF1 with SHA-256, salt 32 at least", kPssSha256Private, kPssSha256Public, ""},
    {"RSA-PSS, SHA-256, MGF1 with SHA-256, salt 20 at least", kPssSha256Salt20Private, kPssSha256Salt20Public, ""},
    {"RSA-PSS, SHA-512", kPssSha512Private, kPssSha512Public, Restricted("SHA-512")},
    {"RSA-PSS, salt 64 at least", kPssSalt64Private, kPssSalt64Public, Restricted("salts of at least 64 bytes")},
    {"RSA-PSS, SHA-256, MGF1 left to its default", kPssMgf1Sha1Private, kPssMgf1Sha1Public,
     Restricted("MGF1 with SHA-1 (where they name none)")},
};

// A key taken signs, and its public key verifies what it signs and nothing else; a key
// refused is refused as a private and as a public key, saying why.
TEST(SignatureTest, KeyKinds) {
    const std::unique_ptr<vbf::PublicKey> rsa = Key(kRsaPublic);
    for (const KeyKind& kind : kKeyKinds) {
        SCOPED_TRACE(kind.name);
        std::string privateWhy, publicWhy;
        const std::unique_ptr<vbf::PrivateKey> signer = vbf::PrivateKey::FromPem(kind.privatePem, privateWhy);
        const std::unique_ptr<vbf::PublicKey> checker = vbf::PublicKey::FromPem(kind.publicPem, publicWhy);
        if (!kind.refusal.empty()) {
            EXPECT_FALSE(signer);
            EXPECT_FALSE(checker);
            EXPECT_EQ(privateWhy, kind.refusal);
            EXPECT_EQ(publicWhy, kind.refusal);
            continue;
        }
        ASSERT_TRUE(signer) << privateWhy;
        ASSERT_TRUE(checker) << publicWhy;
        EXPECT_EQ(signer->Bits(), 1024u);
        const std::vector<unsigned char> signature = signer->Sign(Message());
        ASSERT_EQ(signature.size(), 128u);
        EXPECT_TRUE(checker->Verifies(Message(), signature));
        std::vector<unsigned char> otherMessage = Message();
        otherMessage.back() ^= 0x01;
        EXPECT_FALSE(checker->Verifies(otherMessage, signature));
        EXPECT_EQ(rsa->Verifies(Message(), signature), kind.privatePem == kRsaPrivate);
    }
}

// A text of public keys gives every key, in order; one that is refused refuses the text,
// naming which.
TEST(SignatureTest, EveryPublicKeyOfAText) {
    std::string why;
    const std::vector<std::unique_ptr<vbf::PublicKey>> keys =
        vbf::PublicKey::AllFromPem(std::string(kRsaPublic) + kPssPublic, why);
    ASSERT_EQ(keys.size(), 2u) << why;
    EXPECT_TRUE(keys[0]->Verifies(Message(), *vbf::ReadHexValue(kRsaSalt32)));
    EXPECT_FALSE(keys[1]->Verifies(Message(), *vbf::ReadHexValue(kRsaSalt32)));
    EXPECT_EQ(vbf::PublicKey::AllFromPem(kRsaPublic, why).size(), 1u);
    EXPECT_TRUE(vbf::PublicKey::AllFromPem(std::string(kRsaPublic) + kPssSha512Public, why).empty());
    EXPECT_EQ(why, "key 2: " + Restricted("SHA-512"));
    EXPECT_TRUE(vbf::PublicKey::AllFromPem("no key", why).empty());
    EXPECT_EQ(why, "no PEM public key (-----BEGIN PUBLIC KEY-----) in it");
}

// One key signs: a text of two is refused rather than signing with the first.
TEST(SignatureTest, APrivateKeyTextHoldsOneKey) {
    std::string why;
    EXPECT_FALSE(vbf::PrivateKey::FromPem(std::string(kRsaPrivate) + kPssPrivate, why));
    EXPECT_EQ(why, "it holds 2 keys, and one key signs: give that key alone");
}

}  // namespace
